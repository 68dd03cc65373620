/*
 * Turns the run's track, channel, drum and split settings into the list of track blocks to be
 * written. With none of these set, select_tracks returns the declared indices as they are;
 * otherwise it picks whole tracks first, checks that each channel asked for has a note among them,
 * and then lets a Selector narrow or split every track. Blocks point either at the caller's tracks
 * or at trimmed copies held in the Selection, so the caller's vector must stay alive and unmoved
 * while the blocks are used. The remaining functions read a finished Selection or the settings.
 */
#include "engine/arrange/selection.h"

#include <algorithm>

#include "engine/text_format.h"

namespace fretloom {

namespace {

constexpr uint16_t kAllChannels = 0xFFFF;

// Testing the channel first keeps the shift within the mask's 16 bits, so a channel of 16 or more
// counts as not selected.
bool on(uint16_t channels, unsigned channel) { return channel < 16 && (channels >> channel & 1u); }

// Bit c set when a note of the track is on channel c.
uint16_t channels_used(const track_node& track) {
    uint16_t used = 0;
    for (const atom_node& atom : track.atoms)
        if (atom.channel < 16) used = static_cast<uint16_t>(used | 1u << atom.channel);
    return used;
}

// The report's loop: a 16-bit signed index against the 32-bit unsigned declared count. A
// negative (wrapped) index names no track; one past the stored tracks gives a null track.
std::vector<TrackBlock> declared_blocks(const std::vector<track_node>& tracks,
                                        uint32_t num_tracks) {
    std::vector<TrackBlock> blocks;
    blocks.reserve(std::min<uint32_t>(num_tracks, 0xFFFF));  // the most the index can take
    // Widening through int32_t sign-extends a wrapped index, so -32768 compares as 4294934528 and
    // ends the loop for ordinary counts: 40000 declared tracks give 32768 blocks, indices 0 to
    // 32767. Even the largest count stops at index -1, after 65535 blocks.
    for (int16_t i = 0; static_cast<uint32_t>(static_cast<int32_t>(i)) < num_tracks;
         i = static_cast<int16_t>(i + 1)) {
        const bool stored = i >= 0 && static_cast<std::size_t>(i) < tracks.size();
        blocks.push_back({i, -1, stored ? &tracks[static_cast<std::size_t>(i)] : nullptr});
    }
    return blocks;
}

// The track numbers asked for as ranges in the order of the file, overlapping and
// touching ones merged, so that each number is in one range once.
std::vector<NumberRange> asked_tracks(const RunSettings& s) {
    std::vector<NumberRange> ranges = s.tracks;
    // Sorting by first number means a range can only join the last merged one. 4-6, 1-3 and 5-9
    // become 1-3, 4-6, 5-9 and then the single range 1-9, as 4 touches 3 and 5 lies inside 1-6.
    std::sort(ranges.begin(), ranges.end(),
              [](const NumberRange& a, const NumberRange& b) { return a.first < b.first; });
    std::vector<NumberRange> merged;
    for (const NumberRange& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, r.last);
        else
            merged.push_back(r);
    }
    return merged;
}

bool has_notes(const track_node* track) { return track && !track->atoms.empty(); }

bool any_note(const std::vector<TrackBlock>& blocks) {
    return std::any_of(blocks.begin(), blocks.end(),
                       [](const TrackBlock& b) { return has_notes(b.track); });
}

bool any_note(const std::vector<track_node>& tracks) {
    return std::any_of(tracks.begin(), tracks.end(),
                       [](const track_node& t) { return has_notes(&t); });
}

// The channels whose notes are tabbed.
uint16_t kept_channels(const RunSettings& s) {
    // A mask of 0 means no channel was asked for, so all are kept. Drums are taken out afterwards
    // and so are dropped even when their channel was named.
    uint16_t keep = s.channels ? s.channels : kAllChannels;
    if (s.no_drums) keep = static_cast<uint16_t>(keep & ~(1u << kDrumChannel));
    return keep;
}

// Narrows stored tracks to the kept channels and appends the blocks to the Selection it was given,
// copying a track only when some of its notes must go.
class Selector {
public:
    Selector(const RunSettings& s, Selection& out)
        : keep_(kept_channels(s)), split_(s.split_channels), out_(out) {}

    // The blocks of one stored track.
    void add(int16_t index, const track_node& track) {
        const uint16_t used = channels_used(track);
        const uint16_t kept = static_cast<uint16_t>(used & keep_);
        // A track with no kept note still yields one block when splitting, so it does not vanish
        // from the output.
        if (!split_ || kept == 0) {
            // The track itself unless notes are left out.
            out_.blocks.push_back({index, -1, kept == used ? &track : filtered(track, kept)});
            return;
        }
        // Blocks come out in ascending channel order, one for each kept channel in use. A track
        // using a single channel is pointed at directly, without a copy.
        for (unsigned c = 0; c < 16; ++c) {
            if (!on(kept, c)) continue;
            const auto only = static_cast<uint16_t>(1u << c);
            out_.blocks.push_back(
                {index, static_cast<int16_t>(c), used == only ? &track : filtered(track, only)});
        }
    }

private:
    const track_node* filtered(const track_node& track, uint16_t channels) {
        out_.filtered.push_back(keep_channels(track, channels));
        return &out_.filtered.back();
    }

    const uint16_t keep_;
    const bool split_;
    Selection& out_;
};

}  // namespace

track_node keep_channels(const track_node& track, uint16_t channels) {
    track_node copy;
    copy.copyright_notice = track.copyright_notice;
    copy.track_name = track.track_name;
    copy.text_event = track.text_event;
    copy.instrument_name = track.instrument_name;
    copy.lyric = track.lyric;
    copy.misc_text = track.misc_text;
    copy.cue_point = track.cue_point;
    copy.text_marker = track.text_marker;
    copy.end_tick = track.end_tick;
    copy.file_texts = track.file_texts;
    copy.program = track.program;

    // Durations are copied only when there is one for each atom; otherwise the copy has none,
    // since they could not be matched to notes.
    const bool durations = track.durations.size() == track.atoms.size();
    uint32_t tick = track.first_tick;  // absolute tick of atoms[i]
    uint32_t carried = 0;              // delta time since the last kept note
    for (std::size_t i = 0; i < track.atoms.size(); ++i) {
        const atom_node& atom = track.atoms[i];
        if (i > 0) tick += atom.dt;
        // With first_tick 0 and deltas 0, 10, 20, 30, keeping the second and fourth notes gives
        // first_tick 10 and deltas 10 and 50. The first atom's delta is carried but not added to
        // the tick, because first_tick is already that atom's position.
        carried += atom.dt;
        if (!on(channels, atom.channel)) continue;
        if (copy.atoms.empty()) copy.first_tick = tick;
        copy.atoms.push_back(atom);
        copy.atoms.back().dt = carried;
        carried = 0;
        if (durations) copy.durations.push_back(track.durations[i]);
    }
    return copy;
}

bool select_tracks(RunContext& ctx, const std::vector<track_node>& tracks, uint32_t num_tracks,
                   Selection& out) {
    const RunSettings& s = ctx.settings;
    out.blocks.clear();
    out.filtered.clear();
    const bool filters = s.channels != 0 || s.no_drums || s.split_channels;
    if (s.tracks.empty() && !filters) {
        out.blocks = declared_blocks(tracks, num_tracks);
        return true;
    }

    // Every declared block (a null track stays as the report has it), or those asked for.
    std::vector<TrackBlock> chosen;
    if (s.tracks.empty()) {
        chosen = declared_blocks(tracks, num_tracks);
    } else {
        const std::vector<NumberRange> asked = asked_tracks(s);
        const auto stored = static_cast<int>(tracks.size());
        // The smallest number that names no track is the one reported.
        for (const NumberRange& range : asked) {
            // The ranges are sorted and disjoint, so the first one that fails holds the smallest
            // bad number. With 5 stored tracks, 3-8 reports 6, 7-9 reports 7 and 0-2 reports 0.
            if (range.first >= 1 && range.last <= stored) continue;
            const int missing =
                range.first < 1 ? range.first : std::max<int>(range.first, stored + 1);
            ctx.end_error(
                format_message("There is no track %d: the file has %d.", missing, stored));
            return false;
        }
        for (const NumberRange& range : asked) {
            for (int number = range.first; number <= range.last; ++number) {
                const auto index = static_cast<int16_t>(number - 1);
                chosen.push_back({index, -1, &tracks[static_cast<std::size_t>(index)]});
            }
        }
    }

    // Checked against the chosen tracks before drums are dropped, so asking for the drum channel
    // together with no_drums passes here if it has notes and may fail only at the last check.
    uint16_t used = 0;
    for (const TrackBlock& block : chosen)
        if (block.track) used = static_cast<uint16_t>(used | channels_used(*block.track));
    for (unsigned c = 0; c < 16; ++c) {
        if (on(s.channels, c) && !on(used, c)) {
            ctx.end_error(format_message("No note is on channel %u in the tracks chosen.", c + 1));
            return false;
        }
    }

    Selector selector(s, out);
    out.blocks.reserve(chosen.size());
    for (const TrackBlock& block : chosen) {
        if (block.track)
            selector.add(block.index, *block.track);
        else
            out.blocks.push_back(block);
    }
    // Left with nothing to tab where the file has notes: the options chose nothing.
    if (leaves_notes_out(s) && !any_note(out.blocks) && any_note(tracks)) {
        // A file that has no notes at all is not an error, which is why the stored tracks are
        // looked at too. Both containers are emptied together, so no block outlives the copy it
        // points to.
        out.blocks.clear();
        out.filtered.clear();
        ctx.end_error("No note is left to tab: the tracks and channels chosen hold none.");
        return false;
    }
    return true;
}

bool all_tracks_present(RunContext& ctx, const Selection& selection) {
    for (const TrackBlock& block : selection.blocks) {
        // Tracks asked for by number were already checked, so this fails only when the declared
        // count exceeds the stored one: 5 declared and 3 stored fails at index 3.
        if (block.index >= 0 && !block.track) {
            ctx.end_error("Invalid track.");
            return false;
        }
    }
    return true;
}

bool leaves_notes_out(const RunSettings& s) {
    return !s.tracks.empty() || s.channels != 0 || s.no_drums;
}

void note_range(const Selection& selection, int16_t& lowest, int16_t& highest) {
    // Starting from 255 and 0 lets the first note set both ends; a lowest above the highest
    // therefore means no note was counted.
    lowest = 255;
    highest = 0;
    for (const TrackBlock& block : selection.blocks) {
        if (!block.track) continue;
        for (const atom_node& atom : block.track->atoms) {
            if (block.channel >= 0 && atom.channel != block.channel) continue;
            lowest = std::min<int16_t>(lowest, atom.note);
            highest = std::max<int16_t>(highest, atom.note);
        }
    }
}

}  // namespace fretloom
