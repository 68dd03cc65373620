/*
 * Keeps the fingering, open strings, capo and track selection between runs in a QSettings store,
 * and converts open strings between text and pitch numbers. Restoring checks each stored value by
 * itself, so one bad entry doesn't stop the others from being taken. Open strings are stored as
 * text and go back through read_open_strings(), which also needs the fingering.
 */
#include "program_settings.h"

#include <QSettings>

#include "engine/pitch_names.h"

namespace fretloom {

namespace {

// The keys in the program's settings.
constexpr const char* kFingeringKey = "tabulature/fingering";
constexpr const char* kOpenStringsKey = "tabulature/open_strings";
constexpr const char* kCapoKey = "tabulature/capo";
constexpr const char* kNoDrumsKey = "selection/no_drums";
constexpr const char* kSplitChannelsKey = "selection/split_channels";

// The position of a name is its Fingering value, so the order here must follow the enum.
constexpr const char* kFingeringNames[] = {"classic", "playable", "automatic"};

QString key(const char* name) { return QString::fromLatin1(name); }

}  // namespace

void restore_program_settings(const QSettings& store, RunSettings& settings) {
    // Fingering is restored first because the open strings are checked against it below. An
    // unknown name leaves the setting as it was.
    const QString fingering = store.value(key(kFingeringKey)).toString();
    for (int i = 0; i < 3; ++i)
        if (fingering == QLatin1String(kFingeringNames[i]))
            settings.fingering = static_cast<Fingering>(i);

    std::vector<int16_t> open_strings;
    const QByteArray text = store.value(key(kOpenStringsKey)).toString().toLatin1();
    // An empty message means success. A missing key reads as empty text, which clears the list.
    if (read_open_strings(text.toStdString(), settings.fingering, open_strings).empty())
        settings.open_strings = std::move(open_strings);

    bool number = false;
    const int capo = store.value(key(kCapoKey)).toInt(&number);
    // The flag tells a stored 0 from a missing or non-numeric entry.
    if (number && capo >= 0 && capo <= kCapoMax) settings.capo = static_cast<int16_t>(capo);

    for (auto [name, setting] : {std::pair{kNoDrumsKey, &RunSettings::no_drums},
                                 std::pair{kSplitChannelsKey, &RunSettings::split_channels}}) {
        const QVariant value = store.value(key(name));
        if (value.isValid()) settings.*setting = value.toBool();
    }
}

void keep_program_settings(QSettings& store, const RunSettings& settings) {
    store.setValue(key(kFingeringKey),
                   QString::fromLatin1(kFingeringNames[static_cast<int>(settings.fingering)]));
    store.setValue(key(kOpenStringsKey),
                   QString::fromStdString(open_strings_text(settings.open_strings)));
    store.setValue(key(kCapoKey), int{settings.capo});
    store.setValue(key(kNoDrumsKey), settings.no_drums);
    store.setValue(key(kSplitChannelsKey), settings.split_channels);
    store.sync();
}

std::string read_open_strings(std::string_view text, Fingering fingering,
                              std::vector<int16_t>& open_strings) {
    std::string pitches;
    // Blanks are dropped everywhere, including inside the list.
    for (char c : text)
        if (c != ' ' && c != '\t') pitches += c;
    // An empty list is accepted with any fingering, so this comes before the fingering check.
    if (pitches.empty()) {
        open_strings.clear();
        return {};
    }
    std::string_view bad;
    std::optional<std::vector<int16_t>> parsed = parse_pitches(pitches, &bad);
    if (!parsed)
        return "'" + std::string(bad) + "' in Open Strings is not a pitch: " + kPitchListAdvice;
    if (parsed->size() != kReportStrings)
        return "Open Strings gives " + std::to_string(parsed->size()) +
               " pitches: the report needs 6, one per string, low to high.";
    // (The report that the window shows is fingered classically unless Playable is chosen.)
    if (fingering != Fingering::playable)
        return "Open Strings are real guitar pitches: choose the Playable fingering to use them.";
    // Reached only when all checks pass; on an error the caller's list is untouched.
    open_strings = std::move(*parsed);
    return {};
}

// An empty list gives empty text, which read_open_strings() turns back into an empty list.
std::string open_strings_text(const std::vector<int16_t>& open_strings) {
    std::string text;
    for (int16_t pitch : open_strings) {
        if (!text.empty()) text += ',';
        text += pitch_name(pitch);
    }
    return text;
}

}  // namespace fretloom
