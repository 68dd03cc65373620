// One version number everywhere it is not fixed text: the package, its changelog, the
// manual pages and --version carry the window program's documented "1.8". tabcmd's own
// documented version line keeps its "1.7".
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/profile.h"

namespace fretloom::test {
namespace {

std::string packaging_file(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/../../packaging/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PackageVersion, AgreesWithTheWindowProgramsVersionLine) {
    const std::string version = FRETLOOM_VERSION;
    EXPECT_EQ(version, profile_of(Program::tab).version);
    EXPECT_STREQ(profile_of(Program::tabcmd).version, "1.7");

    const std::string changelog = packaging_file("changelog");
    EXPECT_EQ(changelog.substr(0, changelog.find('\n')),
              "fretloom (" + version + ") unstable; urgency=medium");
    for (const char* page : {"tabcmd.1", "tab.1"})
        EXPECT_NE(packaging_file(page).find("\"FRETLOOM " + version + "\""), std::string::npos)
            << page;
}

}  // namespace
}  // namespace fretloom::test
