// A scripted UI port for tests. It answers file dialogs, Print Setup and the question
// before quitting from queues the test fills, records every message box, and keeps the
// text window, Tracks menu, fonts and colours itself, or hands them to the window's own
// port when it stands in front of a real main window (scripted_window.h):
//
//   ScriptedWindow w;
//   w.port.open_answers.push_back("/tmp/x/song.mid");
//   w.window.run_command(cmd::open_midifile);
//   QCOMPARE(w.port.last_error(), "2 tracks read in.");
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win/ui_port.h"

namespace fretloom::test {

class FakeUiPort : public UiPort {
public:
    // `window`: the port that owns the real text window and menu, or null to keep them here.
    explicit FakeUiPort(UiPort* window = nullptr) : window_(window) {}

    struct Box {
        bool error;         // the error box; otherwise a plain box with its own title
        std::string title;  // plain boxes only
        std::string text;
    };

    // --- script: each dialog takes the front answer; nullopt is Cancel ---
    std::deque<std::optional<std::string>> open_answers;
    std::deque<std::optional<std::string>> save_answers;
    // The file type chosen in the next dialog that offers several (the one it opened with
    // when none is queued); its path comes from save_answers.
    std::deque<std::size_t> save_type_answers;
    std::deque<PrintSetupResult> setup_answers;
    std::deque<SaveChoice> save_changes_answers;
    std::deque<bool> yes_no_answers;
    // Makes the device of a print job; unset means the user cancels the printer's dialog.
    std::function<std::unique_ptr<PrintDevice>(bool use_setup_printer, PrinterProblem&)> printer;

    // --- record ---
    std::vector<Box> boxes;
    std::vector<std::string> dialog_titles;  // every file dialog shown, in order
    std::vector<FileDialogRequest> dialogs;
    std::vector<std::vector<std::string>> offered_types;  // filters of every typed save dialog
    std::vector<std::size_t> offered_first_types;         // the type each one opened with
    std::vector<std::string> proposed_names;              // the name each one proposed
    std::vector<std::string> unexpected;                  // dialogs shown with no answer queued
    std::vector<EditCommand> edits;
    std::vector<bool> printer_requests;  // use_setup_printer of every job
    int wait_cursor_depth = 0;
    int wait_cursor_shown = 0;
    int help_shown = 0;
    int about_shown = 0;
    int quit_requests = 0;
    int save_changes_asked = 0;
    std::vector<std::string> save_changes_questions;
    std::vector<std::string> yes_no_questions;
    std::string file_name_shown;
    // Kept here when there is no window.
    std::string own_text;
    bool own_text_edited = false;
    std::vector<std::pair<std::string, int>> own_menu{{"&All Tracks", 515}};
    DisplayFont font = DisplayFont::small;
    Colour foreground = 0x00000000, background = 0x00FFFFFF;

    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const Box& b : boxes)
            if (b.error) out.push_back(b.text);
        return out;
    }
    std::string last_error() const {
        for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
            if (it->error) return it->text;
        return {};
    }
    std::vector<int> menu_commands() {
        std::vector<int> out;
        for (const auto& item : own_menu) out.push_back(item.second);
        return out;
    }

    // --- UiPort ---
    void error_box(const std::string& text) override { boxes.push_back({true, {}, text}); }
    void message_box(const std::string& title, const std::string& text) override {
        boxes.push_back({false, title, text});
    }
    std::optional<std::string> open_file(const FileDialogRequest& request) override {
        return answer(open_answers, request, "open");
    }
    std::optional<std::string> save_file(const FileDialogRequest& request) override {
        return answer(save_answers, request, "save");
    }
    std::optional<TypedPath> save_file_typed(const TypedSaveRequest& request) override {
        const std::span<const FileDialogRequest> types = request.types;
        offered_first_types.push_back(request.type);
        proposed_names.push_back(request.proposed);
        std::vector<std::string> filters;
        for (const FileDialogRequest& t : types)
            filters.push_back(std::string(t.filter_name) + " (" + t.pattern + ")");
        offered_types.push_back(filters);
        std::optional<std::string> path = answer(save_answers, types.front(), "save");
        std::size_t type = request.type;
        if (!save_type_answers.empty()) {
            type = save_type_answers.front();
            save_type_answers.pop_front();
        }
        if (!path) return std::nullopt;
        return TypedPath{*path, type};
    }
    bool ask_yes_no(const std::string& title, const std::string& question) override {
        yes_no_questions.push_back(title + ": " + question);
        if (yes_no_answers.empty()) {
            unexpected.push_back("question " + question);
            return false;
        }
        const bool yes = yes_no_answers.front();
        yes_no_answers.pop_front();
        return yes;
    }
    SaveChoice ask_save_changes(const char* question) override {
        ++save_changes_asked;
        save_changes_questions.emplace_back(question);
        if (save_changes_answers.empty()) {
            unexpected.push_back("save changes question");
            return SaveChoice::cancel;
        }
        const SaveChoice choice = save_changes_answers.front();
        save_changes_answers.pop_front();
        return choice;
    }
    void set_text(const std::string& text) override {
        if (window_) return window_->set_text(text);
        own_text = text;
        own_text_edited = false;
    }
    std::string text() override { return window_ ? window_->text() : own_text; }
    bool text_edited() override { return window_ ? window_->text_edited() : own_text_edited; }
    void mark_text_saved() override {
        if (window_) return window_->mark_text_saved();
        own_text_edited = false;
    }
    void edit(EditCommand command) override {
        edits.push_back(command);
        if (window_) window_->edit(command);
    }
    void set_font(DisplayFont f) override {
        font = f;
        if (window_) window_->set_font(f);
    }
    void set_colours(Colour fg, Colour bg) override {
        foreground = fg;
        background = bg;
        if (window_) window_->set_colours(fg, bg);
    }
    int track_menu_count() override {
        return window_ ? window_->track_menu_count() : static_cast<int>(own_menu.size());
    }
    void delete_track_item(int command) override {
        if (window_) return window_->delete_track_item(command);
        for (auto it = own_menu.begin(); it != own_menu.end(); ++it) {
            if (it->second == command) {
                own_menu.erase(it);
                return;
            }
        }
    }
    void append_track_item(const std::string& text, int command) override {
        if (window_)
            window_->append_track_item(text, command);
        else
            own_menu.emplace_back(text, command);
    }
    void set_wait_cursor(bool waiting) override {
        wait_cursor_depth += waiting ? 1 : -1;
        if (waiting) ++wait_cursor_shown;
    }
    void show_file_name(const std::string& path) override {
        file_name_shown = path;
        if (window_) window_->show_file_name(path);
    }
    void show_help() override {
        ++help_shown;
        if (window_) window_->show_help();
    }
    void show_about() override { ++about_shown; }
    void quit() override { ++quit_requests; }
    PrintSetupResult print_setup() override {
        if (setup_answers.empty()) {
            unexpected.push_back("print setup");
            return {};
        }
        PrintSetupResult r = setup_answers.front();
        setup_answers.pop_front();
        return r;
    }
    std::unique_ptr<PrintDevice> open_printer(bool use_setup_printer,
                                              PrinterProblem& problem) override {
        printer_requests.push_back(use_setup_printer);
        if (!printer) {
            problem = PrinterProblem::cancelled;
            return nullptr;
        }
        problem = PrinterProblem::none;
        return printer(use_setup_printer, problem);
    }

private:
    std::optional<std::string> answer(std::deque<std::optional<std::string>>& queue,
                                      const FileDialogRequest& request, const char* kind) {
        dialogs.push_back(request);
        dialog_titles.emplace_back(request.title);
        if (queue.empty()) {
            unexpected.push_back(std::string(kind) + " dialog \"" + request.title + "\"");
            return std::nullopt;
        }
        std::optional<std::string> a = queue.front();
        queue.pop_front();
        return a;
    }

    UiPort* window_;
};

}  // namespace fretloom::test
