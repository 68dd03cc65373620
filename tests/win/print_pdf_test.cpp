// Printing a converted file to PDF through the window's real print path, then reading the
// pages back with poppler's pdftotext: the number of pages and each page's lines.
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <algorithm>
#include <set>

#include "scripted_window.h"
#include "win/commands.h"
#include "win/main_window.h"
#include "win/qt_ui_port.h"
#include "win_test_support.h"

using namespace fretloom;
using namespace fretloom::test;

namespace {

std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

std::vector<std::string> split_crlf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

// The pages of a PDF as pdftotext lays them out, each page's lines right-trimmed.
// (pdftotext guesses a line's indentation from its position, give or take a column, so
// the comparisons below leave indentation out.)
std::vector<std::vector<std::string>> pdf_pages(const std::string& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    const std::string text = p.readAllStandardOutput().toStdString();
    std::vector<std::vector<std::string>> pages;
    std::size_t start = 0, end;
    while ((end = text.find('\f', start)) != std::string::npos) {
        std::vector<std::string> page;
        const std::string body = text.substr(start, end - start);
        std::size_t pos = 0, nl;
        while ((nl = body.find('\n', pos)) != std::string::npos) {
            page.push_back(rtrim(body.substr(pos, nl - pos)));
            pos = nl + 1;
        }
        if (pos < body.size()) page.push_back(rtrim(body.substr(pos)));
        pages.push_back(page);
        start = end + 1;
    }
    return pages;
}

// The lines that hold text, without their indentation.
std::vector<std::string> non_blank(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        const std::string t = rtrim(l);
        const std::size_t first = t.find_first_not_of(' ');
        if (first != std::string::npos) out.push_back(t.substr(first));
    }
    return out;
}

void use_pdf(QPrinter& printer, const std::string& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(QString::fromStdString(path));
}

// The pages the arithmetic gives `lines` lines with `per_page` positions: page 1 takes
// per_page - 1 lines, later pages per_page; a full last page is followed by an empty one.
// A block of lines between empty lines (a staff and the rows under it) that would not fit
// on the rest of a page starts the next one. `moved` counts those blocks.
std::vector<std::vector<std::string>> expected_pages(const std::vector<std::string>& lines,
                                                     int per_page, int* moved = nullptr) {
    std::vector<std::vector<std::string>> pages(1);
    int position = 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (position == per_page) {
            pages.emplace_back();
            position = 0;
        }
        if (!lines[i].empty() && (i == 0 || lines[i - 1].empty())) {
            const auto end = std::find(lines.begin() + static_cast<long>(i), lines.end(), "");
            const int size = static_cast<int>(end - (lines.begin() + static_cast<long>(i)));
            if (size <= per_page && position + size > per_page) {
                pages.emplace_back();
                position = 0;
                if (moved) ++*moved;
            }
        }
        pages.back().push_back(lines[i]);
        ++position;
    }
    if (position == per_page) pages.emplace_back();
    return pages;
}

// One long track whose notes form chords, so that the report has chord rows.
Bytes long_song(int bars) {
    std::vector<Bytes> events{meta(0, 0x03, "Long")};
    const uint8_t chords[][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int i = 0; i < bars * 4; ++i) {
        const auto& c = chords[i % 4];
        events.push_back(note_on(i == 0 ? 0 : 96, c[0]));
        events.push_back(note_on(0, c[1]));
        events.push_back(note_on(0, c[2]));
    }
    events.push_back(end_of_track());
    Bytes track;
    for (const Bytes& e : events) track.insert(track.end(), e.begin(), e.end());
    return MidiBuilder().header(1, 1, 96).track(track).bytes();
}

// Prints what the window shows to `pdf` through the real print path; the lines per page.
int print_to_pdf(ScriptedWindow& w, const std::string& pdf) {
    QPrinter printer(QPrinter::HighResolution);
    use_pdf(printer, pdf);
    w.port.printer = [&](bool, PrinterProblem&) {
        return std::make_unique<QtPrintDevice>(printer);
    };
    w.window.run_command(cmd::print_tab);
    w.port.printer = nullptr;
    return printer.height() / QFontMetrics(printer_font(), &printer).lineSpacing() - 6;
}

// A line with every run of blanks made one (pdftotext guesses the gaps between words).
std::string squeezed(const std::string& line) {
    std::string out;
    for (char c : line)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    return out;
}

std::vector<std::string> squeezed_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : non_blank(lines)) out.push_back(squeezed(l));
    return out;
}

// The blocks (between empty lines) of `lines` that fit on a page of `per_page` and whose
// lines do not all stand on one page of `pages`: "" when there is none. Lines holding
// only blanks do not show in a PDF's text, so they are left out on both sides.
std::string split_block(const std::vector<std::string>& lines,
                        const std::vector<std::vector<std::string>>& pages, int per_page) {
    std::vector<std::pair<std::string, std::size_t>> printed;  // line, page
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const std::string& l : squeezed_lines(pages[p])) printed.emplace_back(l, p);
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t end = i;
        while (end < lines.size() && !lines[end].empty()) ++end;
        const std::vector<std::string> block = squeezed_lines(
            {lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(end)});
        if (at + block.size() > printed.size()) return "the pages hold fewer lines";
        std::set<std::size_t> on;
        for (const std::string& l : block) {
            if (printed[at].first != l)
                return "printed '" + printed[at].first + "' for '" + l + "'";
            on.insert(printed[at++].second);
        }
        if (on.size() > 1 && static_cast<int>(end - i) <= per_page)
            return "split: " + (block.empty() ? std::string() : block.front());
        i = end == i ? i + 1 : end;
    }
    return at == printed.size() ? std::string() : "the pages hold more lines";
}

}  // namespace

class PrintPdfTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void convertedFilePrintsPageByPage();
    void longLinePrintsWhole();
    void longReportSplitsNoStaff_data();
    void longReportSplitsNoStaff();
    void cutViewPrintsWholeOrSaysSo();
    void printSetupChoiceServesLaterJobs();
};

void PrintPdfTest::initTestCase() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

void PrintPdfTest::convertedFilePrintsPageByPage() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(12));
    ScriptedWindow scripted;
    MainWindow& window = scripted.window;
    FakeUiPort& port = scripted.port;
    port.open_answers.push_back(dir.path("song.mid"));
    window.run_command(cmd::open_midifile);
    window.run_command(cmd::first_track + 11);  // track 12 ends with the closing sections
    window.run_command(cmd::all_tracks);

    QPrinter printer(QPrinter::HighResolution);
    use_pdf(printer, dir.path("tab.pdf"));
    port.printer = [&](bool, PrinterProblem&) { return std::make_unique<QtPrintDevice>(printer); };
    window.run_command(cmd::print_tab);
    QVERIFY(port.errors().size() == 1);  // the track count only

    const int line_space = QFontMetrics(printer_font(), &printer).lineSpacing();
    const int per_page = printer.height() / line_space - 6;
    QVERIFY(per_page > 10);
    const std::vector<std::string> lines = split_crlf(window.shell().tab_buffer().text());
    QVERIFY(static_cast<int>(lines.size()) > per_page);  // more than one page
    int moved = 0;
    const auto expected = expected_pages(lines, per_page, &moved);
    QVERIFY(moved > 0);  // a staff falls across a page end and is moved
    const auto pages = pdf_pages(dir.path("tab.pdf"));
    QCOMPARE(pages.size(), expected.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        QCOMPARE(non_blank(pages[i]), non_blank(expected[i]));
    }
    QVERIFY(non_blank(pages[0]).front().find("FRETLOOM") != std::string::npos);
}

void PrintPdfTest::longLinePrintsWhole() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(1));
    ScriptedWindow scripted;
    MainWindow& window = scripted.window;
    FakeUiPort& port = scripted.port;
    port.open_answers.push_back(dir.path("song.mid"));
    window.run_command(cmd::open_midifile);

    // A typed line far wider than the page, copied into the tab buffer by a save.
    std::string line;
    for (int i = 0; i < 40; ++i)
        line += QStringLiteral("w%1-").arg(i, 3, 10, QChar('0')).toStdString();
    QCOMPARE(line.size(), std::size_t(200));
    line += line;  // 400 characters
    port.set_text("first\r\n" + line + "\r\nlast");
    port.save_answers.push_back(dir.path("typed.tab"));
    window.run_command(cmd::save_tabulature);

    QPrinter printer(QPrinter::HighResolution);
    use_pdf(printer, dir.path("long.pdf"));
    port.printer = [&](bool, PrinterProblem&) { return std::make_unique<QtPrintDevice>(printer); };
    window.run_command(cmd::print_tab);

    const auto pages = pdf_pages(dir.path("long.pdf"));
    QCOMPARE(pages.size(), std::size_t(1));
    const std::vector<std::string> printed = non_blank(pages[0]);
    QVERIFY(printed.size() >= 5);  // the long line takes several lines
    QCOMPARE(printed.front(), std::string("first"));
    QCOMPARE(printed.back(), std::string("last"));
    std::string joined;
    for (std::size_t i = 1; i + 1 < printed.size(); ++i) joined += printed[i];
    QCOMPARE(joined, line);
}

void PrintPdfTest::printSetupChoiceServesLaterJobs() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(2));
    MainWindow window;  // the window's own Qt port: real dialogs, answered here
    when_modal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Enter); });
    window.shell().convert_and_show(dir.path("song.mid"));
    QVERIFY(window.shell().tab_buffer().exists());

    const QString chosen = QString::fromStdString(dir.path("setup.pdf"));
    when_modal([chosen](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Print Setup"));
        // A machine without a printer offers printing to a PDF file.
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        auto* file_name = dialog->findChild<QLineEdit*>("filename");
        if (file_name) file_name->setText(chosen);
        dialog->printer()->setOutputFileName(chosen);
        dialog->accept();
    });
    window.run_command(cmd::print_setup);
    QCOMPARE(window.shell().printing().defined_printer, int16_t(1));

    QString offered;
    when_modal([&offered](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Print Tab"));
        offered = dialog->printer()->outputFileName();
        dialog->accept();
    });
    window.run_command(cmd::print_tab);
    QCOMPARE(offered, chosen);
    const auto pages = pdf_pages(chosen.toStdString());
    QCOMPARE(pages.size(), std::size_t(1));
    QCOMPARE(non_blank(pages[0]), non_blank(split_crlf(window.shell().tab_buffer().text())));
}

void PrintPdfTest::longReportSplitsNoStaff_data() {
    QTest::addColumn<bool>("chords");
    QTest::addColumn<bool>("channels");
    QTest::addColumn<int>("view");  // 0 All Tracks, 1 the track's view
    QTest::newRow("chord rows") << true << false << 0;
    QTest::newRow("chord rows, track view") << true << false << 1;
    QTest::newRow("channel and special rows") << false << true << 0;
    QTest::newRow("string rows only") << false << false << 0;
}

// A long report printed to PDF: every staff, with the rows under it, stands on one page,
// the first page included.
void PrintPdfTest::longReportSplitsNoStaff() {
    QFETCH(bool, chords);
    QFETCH(bool, channels);
    QFETCH(int, view);
    WorkDir dir;
    write_bytes(dir.path("long.mid"), long_song(300));
    ScriptedWindow w;
    w.window.settings().show_chord = chords ? 1 : 0;
    w.window.settings().show_channel = channels ? 1 : 0;
    w.window.settings().show_special = channels ? 1 : 0;
    w.open(dir.path("long.mid"));
    w.window.run_command(view ? cmd::first_track : cmd::all_tracks);
    const int per_page = print_to_pdf(w, dir.path("long.pdf"));
    const std::vector<std::string> lines = split_crlf(w.window.shell().tab_buffer().text());
    const auto pages = pdf_pages(dir.path("long.pdf"));
    QVERIFY(pages.size() > 3);
    const std::string fault = split_block(lines, pages, per_page);
    QVERIFY2(fault.empty(), fault.c_str());
}

// A view cut at 50000 characters prints whole, as Save writes it; once edits were saved
// into it, the job prints what is shown and says so before it starts.
void PrintPdfTest::cutViewPrintsWholeOrSaysSo() {
    WorkDir dir;
    write_bytes(dir.path("long.mid"), long_song(900));
    ScriptedWindow w;
    w.open(dir.path("long.mid"));
    QCOMPARE(w.port.boxes.front().text,
             std::string("Tabulature truncated.  View tracks individually.\n"));
    const std::optional<std::string> whole =
        read_view_in_full(ReportSource(dir.path("floomxx.tmp")), 0);
    QVERIFY(whole && whole->size() > 50000);
    w.port.boxes.clear();
    const int per_page = print_to_pdf(w, dir.path("whole.pdf"));
    QVERIFY(w.port.boxes.empty());
    const auto pages = pdf_pages(dir.path("whole.pdf"));
    const std::string fault = split_block(split_crlf(*whole), pages, per_page);
    QVERIFY2(fault.empty(), fault.c_str());

    QTest::keyClicks(w.window.text_window(), "mine ");
    w.port.save_answers.push_back(dir.path("mine.tab"));
    w.window.run_command(cmd::save_tabulature);
    w.port.boxes.clear();
    std::size_t boxes_when_printing = 0;
    QPrinter printer(QPrinter::HighResolution);
    use_pdf(printer, dir.path("shown.pdf"));
    w.port.printer = [&](bool, PrinterProblem&) {
        boxes_when_printing = w.port.boxes.size();
        return std::make_unique<QtPrintDevice>(printer);
    };
    w.window.run_command(cmd::print_tab);
    QCOMPARE(boxes_when_printing, std::size_t(1));
    QCOMPARE(w.port.boxes[0].title, std::string("Print Tab"));
    QCOMPARE(w.port.boxes[0].text, std::string(kPrintsCutView));
    const auto shown = pdf_pages(dir.path("shown.pdf"));
    std::vector<std::string> printed;
    for (const auto& page : shown)
        for (const std::string& l : squeezed_lines(page)) printed.push_back(l);
    QCOMPARE(printed, squeezed_lines(split_crlf(w.window.shell().tab_buffer().text())));
}

QTEST_MAIN(PrintPdfTest)
#include "print_pdf_test.moc"
