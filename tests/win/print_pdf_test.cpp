// Printing a converted file to PDF through the window's real print path, then reading the
// pages back with poppler's pdftotext: the number of pages and each page's lines.
#include <QFontMetrics>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <algorithm>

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

bool staff_row(const std::string& line) { return !line.empty() && line[0] == '|'; }

// The pages the arithmetic gives `lines` lines with `per_page` positions: page 1 takes
// per_page - 1 lines, later pages per_page; a full last page is followed by an empty one.
// A staff (six lines beginning with '|') that would not fit on the rest of a page starts
// the next one. `moved` counts those staves.
std::vector<std::vector<std::string>> expected_pages(const std::vector<std::string>& lines,
                                                     int per_page, int* moved = nullptr) {
    std::vector<std::vector<std::string>> pages(1);
    int position = 1;
    int run = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (position == per_page) {
            pages.emplace_back();
            position = 0;
        }
        run = staff_row(lines[i]) ? run + 1 : 0;
        if (run % 6 == 1 && i + 6 <= lines.size() &&
            std::all_of(lines.begin() + i, lines.begin() + i + 6, staff_row) &&
            position + 6 > per_page) {
            pages.emplace_back();
            position = 0;
            if (moved) ++*moved;
        }
        pages.back().push_back(lines[i]);
        ++position;
    }
    if (position == per_page) pages.emplace_back();
    return pages;
}

}  // namespace

class PrintPdfTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void convertedFilePrintsPageByPage();
    void longLinePrintsWhole();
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

QTEST_MAIN(PrintPdfTest)
#include "print_pdf_test.moc"
