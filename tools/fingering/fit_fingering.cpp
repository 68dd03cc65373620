// fit_fingering: how near the playable fingering comes to players' fingerings, and the
// hand-position costs fitted on them.
//
//   fit_fingering PIECE.json...          per piece and mean: the playable fingering with
//                                        the table's costs, and the lowest fret beside it
//   fit_fingering --fit PIECE.json...    the costs fitted on all the pieces (to copy into
//                                        fingering_costs.h), and each piece's accuracy
//                                        with the costs fitted on the others alone
//
// Pieces are in the JSON format fingering_piece.h describes. The fit is a coordinate
// search over cost::PositionCosts from the table's values, on the mean accuracy of the
// pieces (each piece weighs alike); ties keep the value already there.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "fingering/fingering_piece.h"

namespace {

using namespace fretloom;
using fingering::Piece;

// Each cost with the least it may be: the few the model's sense rests on (an electric
// line leaves the open strings, an acoustic one stays low, a note out of reach costs)
// are never fitted away.
struct Parameter {
    const char* name;
    int32_t cost::PositionCosts::*member;
    int32_t least = 0;
};

constexpr Parameter kParameters[] = {
    {"unreachable", &cost::PositionCosts::unreachable, 1},
    {"open_acoustic_line", &cost::PositionCosts::open_acoustic_line},
    {"open_acoustic_chord", &cost::PositionCosts::open_acoustic_chord},
    {"open_electric_line", &cost::PositionCosts::open_electric_line, 1},
    {"open_electric_chord", &cost::PositionCosts::open_electric_chord},
    {"from_home_acoustic_line", &cost::PositionCosts::from_home_acoustic_line, 1},
    {"from_home_acoustic_chord", &cost::PositionCosts::from_home_acoustic_chord},
    {"from_home_electric_line", &cost::PositionCosts::from_home_electric_line},
    {"home_electric", &cost::PositionCosts::home_electric},
    {"outer_string_jazz", &cost::PositionCosts::outer_string_jazz},
    {"high_root", &cost::PositionCosts::high_root},
    {"root_above_index", &cost::PositionCosts::root_above_index},
    {"shift", &cost::PositionCosts::shift},
    {"shift_per_fret", &cost::PositionCosts::shift_per_fret},
    {"rest_shift_per_fret", &cost::PositionCosts::rest_shift_per_fret},
};
constexpr int32_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24, 32, 48};
constexpr int kRounds = 2;
constexpr unsigned kFoldThreads = 6;

double accuracy(const Piece& piece, const cost::PositionCosts& costs) {
    return fingering::score(piece, fingering::finger_playable(piece, costs)).accuracy();
}

double mean_accuracy(const std::vector<Piece>& pieces, const std::vector<std::size_t>& which,
                     const cost::PositionCosts& costs) {
    double sum = 0;
    for (std::size_t i : which) sum += accuracy(pieces[i], costs);
    return which.empty() ? 0 : sum / static_cast<double>(which.size());
}

cost::PositionCosts fit(const std::vector<Piece>& pieces, const std::vector<std::size_t>& which) {
    cost::PositionCosts best{};
    double best_mean = mean_accuracy(pieces, which, best);
    for (int round = 0; round < kRounds; ++round)
        for (const Parameter& p : kParameters)
            for (int32_t value : kValues) {
                cost::PositionCosts trial = best;
                if (trial.*p.member == value || value < p.least) continue;
                trial.*p.member = value;
                const double mean = mean_accuracy(pieces, which, trial);
                if (mean > best_mean + 1e-9) best_mean = mean, best = trial;
            }
    return best;
}

void print_row(const Piece& piece, const fingering::Score& s, double lowest) {
    std::printf("| %s | %zu | %.3f | %.3f | %.3f | %d | %zu |\n", piece.name.c_str(), s.notes,
                s.accuracy(), lowest, s.kept(), s.max_span, s.very_wide);
}

}  // namespace

int main(int argc, char** argv) {
    bool fitting = false;
    std::vector<Piece> pieces;
    try {
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--fit") == 0)
                fitting = true;
            else
                pieces.push_back(fingering::read_piece(argv[i]));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fit_fingering: %s\n", e.what());
        return 2;
    }
    if (pieces.empty()) {
        std::fprintf(stderr, "usage: fit_fingering [--fit] PIECE.json...\n");
        return 2;
    }
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < pieces.size(); ++i) all.push_back(i);
    std::vector<cost::PositionCosts> used(pieces.size());  // the table's, or the fold's fit
    if (fitting) {
        const cost::PositionCosts whole = fit(pieces, all);
        std::printf("Fitted on all %zu pieces (mean %.3f):\n", pieces.size(),
                    mean_accuracy(pieces, all, whole));
        for (const Parameter& p : kParameters) std::printf("  %s = %d\n", p.name, whole.*p.member);
        // The folds on threads of their own, a few at a time.
        std::atomic<std::size_t> next{0};
        const auto fold = [&] {
            for (std::size_t out; (out = next++) < pieces.size();) {
                std::vector<std::size_t> rest;
                for (std::size_t i : all)
                    if (i != out) rest.push_back(i);
                used[out] = fit(pieces, rest);
            }
        };
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < kFoldThreads; ++t) threads.emplace_back(fold);
        for (std::thread& t : threads) t.join();
        std::printf("\nEach piece fingered with the costs fitted on the others:\n\n");
    }
    std::printf("| piece | notes | accuracy | lowest fret | kept | widest | wider than 5 |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    double sum = 0, lowest_sum = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const fingering::Score s =
            fingering::score(pieces[i], fingering::finger_playable(pieces[i], used[i]));
        const double lowest =
            fingering::score(pieces[i], fingering::finger_lowest_fret(pieces[i])).accuracy();
        print_row(pieces[i], s, lowest);
        sum += s.accuracy();
        lowest_sum += lowest;
    }
    const double n = static_cast<double>(pieces.size());
    std::printf("| mean | | %.3f | %.3f | | | |\n", sum / n, lowest_sum / n);
    return 0;
}
