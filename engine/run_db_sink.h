// The run's side of what the music database reports: its trace lines go into the report
// between the lines the readers trace (-d), its errors to the run's error reporter.
#pragma once

#include "engine/arrange/music_db.h"
#include "engine/run_context.h"

namespace fretloom {

class RunDbSink final : public MusicDbSink {
public:
    explicit RunDbSink(RunContext& ctx) : ctx_(ctx) {}

    bool traces() const override { return ctx_.settings.debug != 0; }
    void note_stored(int channel) override { ctx_.out.printf("CH = %d.%s", channel, "\r\n"); }
    void error(const char* message) override { ctx_.end_error(message); }

private:
    RunContext& ctx_;
};

}  // namespace fretloom
