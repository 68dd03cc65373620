#!/usr/bin/env bash
# Pictures of the option panel and the chord viewer, opened from the main window's menu as
# a user opens them, under a virtual X display:
#
#   win/screenshot_dialogs.sh [OUT_DIR [BUILD_DIR]]
#
# writes OUT_DIR/screenshot-options.png and OUT_DIR/screenshot-chords.png (OUT_DIR
# defaults to docs/). BUILD_DIR (default build-shots/) is configured and built if needed.
# Needs xvfb, xauth, pkg-config and qt6-base-dev (tools/install-deps.sh installs them).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$repo/docs}")"
build="$(realpath -m "${2:-$repo/build-shots}")"
mkdir -p "$out"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DFRETLOOM_BUILD_TESTS=OFF >/dev/null
fi
ninja -C "$build" fretloom_win >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A small driver: the real main window, each dialog run by its menu command, and the
# dialog grabbed once it is up (with a few settings on, so the picture shows them).
cat >"$work/shoot.cpp" <<'EOF'
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "chord_viewer.h"
#include "commands.h"
#include "main_window.h"
#include "option_panel.h"

using namespace fretloom;

static void grab_when_shown(const QString& file, std::function<void(QWidget&)> prepare) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, file, prepare] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        prepare(*dialog);
        QTimer::singleShot(300, dialog, [dialog, file] {
            if (!dialog->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            qobject_cast<QDialog*>(dialog)->done(1);
        });
    });
    timer->start();
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    MainWindow window;
    window.show();
    RunSettings& s = window.settings();
    s.show_chord = s.show_channel = s.adjust = 1;
    s.tuning = 1;
    s.transpose = -2;
    s.tab_line_count = 20;
    s.fingering = Fingering::playable;
    s.capo = 2;
    s.split_channels = true;
    QTimer::singleShot(200, &window, [&] {
        grab_when_shown(out + "/screenshot-options.png", [](QWidget&) {});
        window.run_command(cmd::option_panel);
        grab_when_shown(out + "/screenshot-chords.png", [](QWidget& w) {
            auto& viewer = static_cast<ChordViewer&>(w);
            viewer.set_input_text(QStringLiteral("E-m"));
            viewer.press_display();
        });
        window.run_command(cmd::display_chord);
        app.quit();
    });
    return app.exec();
}
EOF

qt="Qt6Widgets Qt6PrintSupport"
# shellcheck disable=SC2046
c++ -std=c++20 -fPIC -I"$repo" -I"$repo/win" $(pkg-config --cflags $qt) "$work/shoot.cpp" \
  "$build/win/libfretloom_win.a" "$build/libfretloom_engine.a" $(pkg-config --libs $qt) \
  -o "$work/shoot"

# The program's settings that the panel keeps go to the scratch folder, not the user's.
(cd "$work" && XDG_CONFIG_HOME="$work" xvfb-run -a -s "-screen 0 1024x768x24" ./shoot "$out")
ls -l "$out/screenshot-options.png" "$out/screenshot-chords.png"
