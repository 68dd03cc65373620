/*
 * Carries out the program's user interface requests with Qt widgets and dialogs, and draws print
 * jobs on a QPrinter. Shown text passes between bytes and QString as Latin-1, while file paths go
 * through QFile's own name encoding. Every file dialog runs through one shared routine. A print
 * job begins in open_printer, which settles the printer and returns a device that only refers to
 * it: the port owns the QPrinter, so the device must be gone before the port is, or before the
 * next job replaces that printer. On the device, start_doc comes first, then text_out and
 * new_frame in page order, then end_doc.
 */
#include "qt_ui_port.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include "engine/write/report.h"

namespace fretloom {

namespace {

// Latin-1 gives one character per byte, so a byte count in the text is also a character count in
// the QString; fitting_length depends on that.
QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor to_qcolor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// While a box is up the user sees the arrow, also in the middle of a conversion.
class ArrowWhileShown {
public:
    // The arrow is pushed only on top of an existing override; with none set, widgets keep their
    // own cursors, such as the text window's.
    ArrowWhileShown() : waiting_(QGuiApplication::overrideCursor() != nullptr) {
        if (waiting_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileShown() {
        // Uncovers the wait cursor again. The flag from the constructor keeps push and pop paired,
        // as Qt keeps override cursors on a stack.
        if (waiting_) QGuiApplication::restoreOverrideCursor();
    }
    ArrowWhileShown(const ArrowWhileShown&) = delete;
    ArrowWhileShown& operator=(const ArrowWhileShown&) = delete;

private:
    bool waiting_;
};

std::optional<std::string> path_only(std::optional<TypedPath> chosen) {
    if (!chosen) return std::nullopt;
    return std::move(chosen->path);
}

// The device returned by open_printer learns nothing of a selection or page range, so the dialog
// must not offer them.
void restrict_print_dialog(QPrintDialog& dialog) {
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
}

}  // namespace

QFont display_font(DisplayFont size) {
    QFont font(QStringLiteral("Courier"));
    // The hint makes Qt pick another typewriter face where Courier is missing; tablature columns
    // line up only in a fixed-pitch font.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(size == DisplayFont::small ? 14 : size == DisplayFont::medium ? 18 : 24);
    return font;
}

QFont printer_font() {
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // Points, not pixels as on screen, so the printed size stays the same at any printer
    // resolution.
    font.setPointSize(10);
    return font;
}

QAction* add_command_action(QMenu& menu, const QString& text, int number) {
    QAction* action = menu.addAction(text);
    // The number is also the key by which delete_track_item finds the item again.
    action->setData(number);
    return action;
}

QString text_to_window(const std::string& text) { return latin1(text); }

std::string text_from_window(const QString& raw) {
    QString text = raw;
    // Raw document text separates lines with U+2029, or U+2028 for a soft break. Both must become
    // CR LF before toLatin1(), which cannot represent them: "ab", U+2029, "c" turns into five
    // bytes.
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// --- printing -----------------------------------------------------------------------

QtPrintDevice::QtPrintDevice(QPrinter& printer) : printer_(printer), font_(printer_font()) {}

QtPrintDevice::~QtPrintDevice() {
    // A job that failed part-way is abandoned, not finished.
    if (painter_.isActive() && !ended_) {
        // The abort has to precede end(), because ending the painter first would complete the job
        // and send it. After end_doc, or when start_doc failed, neither call is made.
        printer_.abort();
        painter_.end();
    }
}

bool QtPrintDevice::start_doc(const char* job_name) {
    // The name must be set before begin(), which starts the job and opens its first page.
    printer_.setDocName(QString::fromLatin1(job_name));
    if (!painter_.begin(&printer_)) return false;
    // Set after begin(), since that resets the painter's state, font included.
    painter_.setFont(font_);
    return true;
}

int QtPrintDevice::page_height() { return printer_.height(); }

// Measured against the printer; metrics without it would be in screen pixels and not match
// page_height().
int QtPrintDevice::line_space() { return QFontMetrics(font_, &printer_).lineSpacing(); }

// Finds the length by binary search, as a longer prefix is never narrower in this font. With 100
// characters of which 80 fit, it tries 51, 76, 88, 82, 79, 80 and 81 and ends at 80.
std::size_t QtPrintDevice::fitting_length(std::string_view text) {
    const QFontMetrics metrics(font_, &printer_);
    const int width = printer_.width();
    // The longest prefix that fits (at least one character).
    std::size_t low = 1, high = text.size();
    while (low < high) {
        // Rounded up so that the range always shrinks: with low 80 and high 81, rounding down
        // would give 80 again and loop forever.
        const std::size_t mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(latin1(text.substr(0, mid))) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    // For empty text the loop does not run and low is still 1, which would point past the end.
    return text.empty() ? 0 : low;
}

bool QtPrintDevice::new_frame() {
    // Ejecting a page that was never begun still gives a (blank) page.
    if (page_pending_ && !printer_.newPage()) return false;
    // The next page is only noted here and begun by the next text_out or new_frame. Text, frame,
    // text, frame, end_doc therefore prints two pages without a blank third, while two frames in a
    // row do produce a blank one.
    page_pending_ = true;
    return painter_.isActive();
}

bool QtPrintDevice::text_out(int x, int y, std::string_view text) {
    if (page_pending_) {
        if (!printer_.newPage()) return false;
        page_pending_ = false;
    }
    const QFontMetrics metrics(font_, &printer_);
    // The caller's y is the top of the line, but drawText places the baseline, hence the added
    // ascent.
    painter_.drawText(x, y + metrics.ascent(), latin1(text));
    return painter_.isActive();
}

bool QtPrintDevice::end_doc() {
    // Set whatever end() returns, so the destructor does not abort a job already ended. A page
    // still pending is dropped.
    ended_ = true;
    return painter_.end();
}

// --- the port -------------------------------------------------------------------------

QtUiPort::QtUiPort(const QtWindowParts& parts) : parts_(parts) {}

// Defined here because the header only declares QPrinter, and the unique_ptr members need the full
// type to delete it.
QtUiPort::~QtUiPort() = default;

// A box parented to the main window while another modal dialog is up could end up behind that
// dialog.
QWidget* QtUiPort::owner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return &parts_.window;
}

void QtUiPort::error_box(const std::string& text) {
    ArrowWhileShown arrow;
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kProgramName), latin1(text),
                    QMessageBox::Ok, owner());
    box.exec();
}

void QtUiPort::message_box(const std::string& title, const std::string& text) {
    ArrowWhileShown arrow;
    QMessageBox box(QMessageBox::NoIcon, latin1(title), latin1(text), QMessageBox::Ok, owner());
    box.exec();
}

// Shared by opening and saving. The list of types must hold at least one entry, since its first is
// used unconditionally; a nullopt result means the user chose no file.
std::optional<TypedPath> QtUiPort::file_dialog(const TypedSaveRequest& request, bool save) {
    const std::span<const FileDialogRequest> types = request.types;
    // A remembered type beyond the list falls back to the first.
    const std::size_t first = request.type < types.size() ? request.type : 0;
    QFileDialog dialog(owner(), QString::fromLatin1(types.front().title));
    QStringList filters;
    // Filters stay in the order of the types, so an index into one list serves for the other.
    for (const FileDialogRequest& type : types)
        filters << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(type.filter_name),
                                                 QString::fromLatin1(type.pattern));
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QString proposed = QFile::decodeName(QByteArray::fromStdString(request.proposed));
    // The proposed name as the dialog's current folder and file name, with `type`'s
    // extension.
    auto propose = [&](const FileDialogRequest& type) {
        if (proposed.isEmpty()) return;
        const QString extension = QString::fromLatin1(type.default_extension).toLower();
        // For example, "/music/song" with the extension "TAB" is proposed as "/music/song.tab".
        dialog.selectFile(extension.isEmpty() ? proposed : proposed + '.' + extension);
    };
    // A name typed without an extension takes the chosen type's.
    auto use_extension = [&dialog](const FileDialogRequest& type) {
        const bool any = type.default_extension && *type.default_extension;
        dialog.setDefaultSuffix(any ? QString::fromLatin1(type.default_extension) : QString());
    };
    // filterSelected reports only the user's choices, so the starting type is applied by hand.
    dialog.selectNameFilter(filters[static_cast<qsizetype>(first)]);
    use_extension(types[first]);
    propose(types[first]);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        const qsizetype at = filters.indexOf(filter);
        if (at < 0) return;
        const FileDialogRequest& type = types[static_cast<std::size_t>(at)];
        use_extension(type);
        // The proposed name follows the type while the user has not typed another.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The line edit is looked up by the object name Qt's own dialog gives it; where it is not
        // found, only the suffix changes. completeBaseName() drops just the last extension, so
        // "my.song.tab" still matches a proposed "my.song".
        if (name && !proposed.isEmpty() &&
            QFileInfo(name->text()).completeBaseName() == QFileInfo(proposed).fileName())
            propose(type);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QByteArray path = QFile::encodeName(dialog.selectedFiles().first());
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    // A filter that is not found gives -1, which is reported as type 0.
    return TypedPath{std::string(path.constData(), static_cast<std::size_t>(path.size())),
                     chosen > 0 ? static_cast<std::size_t>(chosen) : 0};
}

bool QtUiPort::ask_yes_no(const std::string& title, const std::string& question) {
    ArrowWhileShown arrow;
    QMessageBox box(QMessageBox::Question, latin1(title), latin1(question),
                    QMessageBox::Yes | QMessageBox::No, owner());
    box.setDefaultButton(QMessageBox::Yes);
    // Closing the box without pressing Yes counts as no.
    return box.exec() == QMessageBox::Yes;
}

SaveChoice QtUiPort::ask_save_changes(const char* question) {
    ArrowWhileShown arrow;
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kProgramName),
                    QString::fromLatin1(question),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner());
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save: return SaveChoice::save;
    case QMessageBox::Discard: return SaveChoice::discard;
    // Escape or closing the box also lands here, so the text is not given up without an explicit
    // choice.
    default: return SaveChoice::cancel;
    }
}

std::optional<std::string> QtUiPort::open_file(const FileDialogRequest& request) {
    // The single request is wrapped as a list of one, with no proposed name; the span points at
    // the caller's object, which outlives the modal dialog.
    return path_only(file_dialog({{&request, 1}, 0, {}}, false));
}

std::optional<std::string> QtUiPort::save_file(const FileDialogRequest& request) {
    return path_only(file_dialog({{&request, 1}, 0, {}}, true));
}

std::optional<TypedPath> QtUiPort::save_file_typed(const TypedSaveRequest& request) {
    return file_dialog(request, true);
}

void QtUiPort::set_text(const std::string& text) {
    parts_.text_window.setPlainText(text_to_window(text));
    // Text put in by the program must not count as an edit, as text_edited() reads this flag.
    parts_.text_window.document()->setModified(false);
}

std::string QtUiPort::text() {
    // Raw text keeps no-break spaces, which toPlainText() would turn into ordinary ones.
    return text_from_window(parts_.text_window.document()->toRawText());
}

bool QtUiPort::text_edited() { return parts_.text_window.document()->isModified(); }

void QtUiPort::mark_text_saved() { parts_.text_window.document()->setModified(false); }

// Commands are queued and run once control is back in the event loop, so text() called right after
// edit() still returns the old text.
void QtUiPort::edit(EditCommand command) {
    QPlainTextEdit* edit = &parts_.text_window;
    auto post = [edit](void (QPlainTextEdit::*slot)()) {
        // The slot and pointer are captured by value because the call runs after post has
        // returned. With the widget as context, Qt drops the call if the widget is destroyed
        // first.
        QMetaObject::invokeMethod(
            edit, [edit, slot] { (edit->*slot)(); }, Qt::QueuedConnection);
    };
    switch (command) {
    case EditCommand::undo: post(&QPlainTextEdit::undo); break;
    case EditCommand::copy: post(&QPlainTextEdit::copy); break;
    case EditCommand::paste: post(&QPlainTextEdit::paste); break;
    case EditCommand::cut: post(&QPlainTextEdit::cut); break;
    case EditCommand::select_all: post(&QPlainTextEdit::selectAll); break;
    case EditCommand::clear_buffer:
        // Queued calls to one object run in order, so the selection is made before the cut. The
        // removed text goes to the clipboard.
        post(&QPlainTextEdit::selectAll);
        post(&QPlainTextEdit::cut);
        break;
    }
}

void QtUiPort::set_font(DisplayFont font) { parts_.text_window.setFont(display_font(font)); }

void QtUiPort::set_colours(Colour foreground, Colour background) {
    QPlainTextEdit* edit = &parts_.text_window;
    QPalette palette = edit->palette();
    // The inactive group is set too, or the colours would change whenever the window loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, to_qcolor(foreground));
        palette.setColor(group, QPalette::Base, to_qcolor(background));
    }
    edit->setPalette(palette);
    edit->viewport()->update();
}

int QtUiPort::track_menu_count() { return static_cast<int>(parts_.tracks_menu.actions().size()); }

void QtUiPort::delete_track_item(int command) {
    for (QAction* action : parts_.tracks_menu.actions()) {
        if (action->data().toInt() == command) {
            parts_.tracks_menu.removeAction(action);
            // Removing an action from the menu does not delete it. Deletion waits for the event
            // loop, as the action may be what triggered this call.
            action->deleteLater();
            return;
        }
    }
}

void QtUiPort::append_track_item(const std::string& text, int command) {
    // A track's name is shown as it is: an "&" in it marks no access key.
    QString shown = latin1(text);
    // "Bass & Drums" is stored as "Bass && Drums", which the menu draws with one "&".
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    add_command_action(parts_.tracks_menu, shown, command);
}

// Override cursors stack, so each call with true needs one with false.
void QtUiPort::set_wait_cursor(bool waiting) {
    if (waiting)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void QtUiPort::show_file_name(const std::string& path) {
    const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName();
    parts_.window.setWindowTitle(name + QStringLiteral(" \u2014 ") + window_title());
}

void QtUiPort::show_help() {
    parts_.help_window.show();
    // The help window may already be open behind others, where show() alone would not bring it
    // forward.
    parts_.help_window.raise();
    parts_.help_window.activateWindow();
}

void QtUiPort::show_about() {
    QMessageBox::about(&parts_.window,
                       QStringLiteral("About %1").arg(QString::fromLatin1(kProgramName)),
                       QStringLiteral("<p><b>%1 %2</b></p><p>Guitar tablature from Standard MIDI "
                                      "Files.</p>")
                           .arg(QString::fromLatin1(kProgramName),
                                QString::fromLatin1(profile_of(Program::tab).version)));
}

void QtUiPort::quit() { QCoreApplication::quit(); }

PrintSetupResult QtUiPort::print_setup() {
    // Created on first use and then kept, so the dialog reopens with the earlier choices.
    if (!setup_printer_) setup_printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(setup_printer_.get(), owner());
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    restrict_print_dialog(dialog);
    PrintSetupResult result;
    result.kind = dialog.exec() == QDialog::Accepted ? PrintSetupResult::confirmed
                                                     : PrintSetupResult::cancelled;
    return result;
}

std::unique_ptr<PrintDevice> QtUiPort::open_printer(bool use_setup_printer,
                                                    PrinterProblem& problem) {
    QPrinter* printer = nullptr;
    // Without a Print Setup printer the request falls back to a new default one, which destroys
    // the previous job's printer.
    if (use_setup_printer && setup_printer_) {
        printer = setup_printer_.get();
    } else {
        job_printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = job_printer_.get();
    }
    // The printer's own dialog, every job, on the printer the job prints on. The job's name
    // is known before it, for the file name the dialog offers.
    printer->setDocName(QString::fromLatin1(kProgramName));
    QPrintDialog dialog(printer, owner());
    dialog.setWindowTitle(QStringLiteral("Print Tab"));
    restrict_print_dialog(dialog);
    if (dialog.exec() != QDialog::Accepted) {
        problem = PrinterProblem::cancelled;
        return nullptr;
    }
    // Only native output needs an installed printer; a PDF job has no printer name to check.
    if (printer->outputFormat() == QPrinter::NativeFormat) {
        if (printer->printerName().isEmpty()) {
            problem = PrinterProblem::no_printer;
            return nullptr;
        }
        if (QPrinterInfo::printerInfo(printer->printerName()).isNull()) {
            problem = PrinterProblem::unknown_printer;
            return nullptr;
        }
    }
    if (!printer->isValid()) {
        problem = PrinterProblem::driver_missing;
        return nullptr;
    }
    problem = PrinterProblem::none;
    return std::make_unique<QtPrintDevice>(*printer);
}

}  // namespace fretloom
