// The real main window with a scripted port in front of its own Qt port: the test answers
// the dialogs and reads the boxes, while the text window and menus are the real ones.
#pragma once

#include <memory>

#include "fake_ui_port.h"
#include "private_settings.h"
#include "win/main_window.h"

namespace fretloom::test {

struct ScriptedWindow {
    // `settings_folder`: where the program's settings are kept; empty for a fresh one.
    explicit ScriptedWindow(const QString& settings_folder = {}) : settings(settings_folder) {}

    PrivateSettings settings;  // before the window, which reads them when it is made
    std::unique_ptr<FakeUiPort> fake;
    MainWindow window{[this](UiPort& qt) -> UiPort& {
        fake = std::make_unique<FakeUiPort>(&qt);
        return *fake;
    }};
    FakeUiPort& port = *fake;

    std::string text() { return port.text(); }
    void open(const std::string& path) {
        port.open_answers.push_back(path);
        window.run_command(cmd::open_midifile);
    }
};

}  // namespace fretloom::test
