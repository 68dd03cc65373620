/*
 * Loads pieces that carry a player's strings and frets, fingers them in two ways and measures how
 * near a fingering comes to the player's. A Piece read from JSON goes either to the playable
 * strategy or to the lowest-fret rule; both give PlacedNotes, and score counts those that agree
 * with the player. The two sides are matched by pitch and order, not by time, since a PlacedNote
 * carries no onset.
 */
#include "fingering/fingering_piece.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/arrange/columns.h"
#include "engine/place/playable/playable_fingering.h"
#include "fingering/json_value.h"

namespace fretloom::fingering {

namespace {

constexpr uint32_t kDivision = 480;
// A placed note is matched among this many of the player's unmatched notes of any pitch
// from the earliest on: enough for a strum's order, too few to match across bars.
constexpr std::size_t kMatchWindow = 16;
constexpr int kWidestReach = 5;

// The text after the last slash up to the last dot: "set/a.b.json" gives "a.b". With no slash npos
// + 1 wraps to 0, and with no dot the count is npos, so nothing is cut there.
std::string base_name(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// The player's notes with a string, in time order, the highest first at one onset.
std::vector<PieceNote> fingered_notes(const Piece& piece) {
    std::vector<PieceNote> notes;
    for (const PieceNote& n : piece.notes)
        if (n.string > 0 && n.fret >= 0) notes.push_back(n);
    // score walks a placed column from string 1 down, so a chord's highest note goes first here
    // too.
    std::stable_sort(notes.begin(), notes.end(), [](const PieceNote& a, const PieceNote& b) {
        return a.onset != b.onset ? a.onset < b.onset : a.pitch > b.pitch;
    });
    return notes;
}

}  // namespace

Piece read_piece(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    Piece piece;
    piece.name = base_name(path);
    try {
        const json::JsonValue doc = json::parse_json(text.str());
        for (const json::JsonValue& p : doc["tuning_midi"].array)
            piece.open_low_to_high.push_back(static_cast<int16_t>(p.as_int()));
        if (doc.has("capo") && doc["capo"].kind == json::JsonValue::Kind::number)
            piece.capo = doc["capo"].as_int();
        // A null, a non-number or a tempo of zero or less leaves the default, because
        // finger_playable divides by the tempo.
        if (doc.has("tempo_bpm") && doc["tempo_bpm"].kind == json::JsonValue::Kind::number &&
            doc["tempo_bpm"].number > 0)
            piece.tempo_bpm = doc["tempo_bpm"].number;
        if (doc.has("guitar_program") &&
            doc["guitar_program"].kind == json::JsonValue::Kind::number)
            piece.program = static_cast<int16_t>(doc["guitar_program"].as_int());
        for (const json::JsonValue& n : doc["notes"].array) {
            const auto& f = n.array;
            // f[6] is read below, so a shorter note has to be refused first.
            if (f.size() < 7) throw std::runtime_error("a note of fewer than 7 fields");
            PieceNote note{f[0].number, f[1].number, f[2].as_int()};
            // String and fret are taken together or not at all: one null leaves string 0 and fret
            // -1, and fingered_notes then drops the note.
            if (f[5].kind == json::JsonValue::Kind::number &&
                f[6].kind == json::JsonValue::Kind::number) {
                note.string = f[5].as_int();
                note.fret = f[6].as_int();
            }
            piece.notes.push_back(note);
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    // Checked outside the try block, whose handler would put the path in front a second time.
    if (piece.open_low_to_high.empty()) throw std::runtime_error(path + ": no tuning_midi");
    return piece;
}

// The matching is greedy. Each of the player's notes is taken at most once, so matched never
// exceeds notes, and a placed note that finds no match uses up nothing.
Score score(const Piece& piece, std::vector<PlacedNote> placed) {
    const std::vector<PieceNote> human = fingered_notes(piece);
    Score s;
    s.notes = human.size();
    // Column by column, the highest string first.
    std::stable_sort(placed.begin(), placed.end(), [](const PlacedNote& a, const PlacedNote& b) {
        return a.column != b.column ? a.column < b.column : a.string < b.string;
    });
    std::vector<bool> used(human.size(), false);
    std::size_t first_free = 0;
    for (std::size_t i = 0; i < placed.size();) {
        // The column's span first.
        int lo = 99, hi = -1;
        std::size_t end = i;
        for (; end < placed.size() && placed[end].column == placed[i].column; ++end)
            if (placed[end].fret > 0)
                lo = std::min(lo, placed[end].fret), hi = std::max(hi, placed[end].fret);
        // hi stays -1 when the column has no fretted note, as open strings do not count. Frets 1
        // and 7 span 6 and are very wide; a single fretted note spans 0.
        if (hi >= 0) {
            s.max_span = std::max(s.max_span, hi - lo);
            s.very_wide += hi - lo > kWidestReach;
        }
        for (; i < end; ++i) {
            const PlacedNote& p = placed[i];
            while (first_free < human.size() && used[first_free]) ++first_free;
            // Only unmatched notes of another pitch count towards the window. With 64, 60, 55
            // unmatched, a placed 55 passes two and takes the third, and the next search starts at
            // 64 again.
            std::size_t seen = 0;
            for (std::size_t j = first_free; j < human.size() && seen < kMatchWindow; ++j) {
                if (used[j]) continue;
                if (human[j].pitch != p.pitch) {
                    ++seen;
                    continue;
                }
                used[j] = true;
                ++s.matched;
                s.exact += human[j].string == p.string && human[j].fret == p.fret;
                break;
            }
        }
    }
    return s;
}

// All the piece's notes go into the track, with or without a player's string, so the result can
// hold more notes than score has to match them to.
std::vector<PlacedNote> finger_playable(const Piece& piece, const cost::PositionCosts& costs) {
    std::vector<PieceNote> notes = piece.notes;
    std::stable_sort(notes.begin(), notes.end(),
                     [](const PieceNote& a, const PieceNote& b) { return a.onset < b.onset; });
    // At 120 quarter notes a minute this is 480 * 120 / 60 = 960, so an onset of 0.5 s falls on
    // tick 480.
    const double ticks_per_second = kDivision * piece.tempo_bpm / 60.0;
    const auto tick_of = [&](double seconds) {
        return static_cast<uint32_t>(std::lround(std::max(seconds, 0.0) * ticks_per_second));
    };
    track_node track;
    track.program = piece.program;
    uint32_t previous = 0;
    for (const PieceNote& n : notes) {
        // Ticks are rounded from the absolute time, so rounding errors do not add up from note to
        // note. The sort by onset keeps the unsigned tick - previous from wrapping.
        const uint32_t tick = tick_of(n.onset);
        track.atoms.push_back(
            {tick - previous, static_cast<uint8_t>(std::clamp(n.pitch, 0, 127)), 0, ' '});
        // At least one tick, even where the offset rounds to the onset's tick or lies before it.
        track.durations.push_back(std::max<uint32_t>(tick_of(n.offset), tick + 1) - tick);
        previous = tick;
    }
    TempoMap tempo;
    // Microseconds a quarter note: 120 a minute gives 500000.
    tempo.changes.push_back({0, static_cast<uint32_t>(std::lround(60e6 / piece.tempo_bpm))});
    const TrackNotes whole{track, kDivision, tempo};
    const Tuning tuning =
        playable_tuning(0, piece.open_low_to_high, static_cast<int16_t>(piece.capo), 0);
    PlayableStrategy strategy(tuning, 1, costs);
    strategy.begin_track(whole);
    ColumnBuilder builder(track, kDivision, strategy.column_window(whole));
    std::vector<PlacedNote> out;
    Column column;
    PlacedColumn placed;
    for (std::size_t index = 0; builder.next(column); ++index) {
        strategy.place(column, track.atoms.data() + column.first, placed);
        // The strategy's strings count from 0 and PlacedNote's from 1. The pitch is worked out
        // from the string and fret chosen, not copied from the atom.
        for (const NotePlacement& p : placed.notes)
            if (p.why == Unplaced::none)
                out.push_back(
                    {index, tuning.sounding_open(p.string) + p.fret, p.string + 1, p.fret});
    }
    return out;
}

// Each note gets a column of its own, so score finds a span of 0 throughout, even for chords.
std::vector<PlacedNote> finger_lowest_fret(const Piece& piece) {
    const std::vector<PieceNote> notes = fingered_notes(piece);
    const int strings = static_cast<int>(piece.open_low_to_high.size());
    std::vector<PlacedNote> out;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        int best_string = 0, best_fret = 99;
        for (int s = 1; s <= strings; ++s) {
            // Strings count from the highest but the tuning is stored from the lowest, hence
            // strings - s. For pitch 60 on 40, 45, 50, 55, 59, 64 without a capo, string 1 gives
            // -4 and is refused, string 2 gives 1 and string 3 gives 5, so string 2 wins.
            const int fret = notes[i].pitch - piece.open_low_to_high[strings - s] - piece.capo;
            if (fret >= 0 && fret < best_fret) best_fret = fret, best_string = s;
        }
        // A note below all the open strings is left out, and so lowers the accuracy.
        if (best_string > 0) out.push_back({i, notes[i].pitch, best_string, best_fret});
    }
    return out;
}

}  // namespace fretloom::fingering
