// The line `brimora-cli copy` sends to the running program, and how the program reads it.
#include "browse/ScriptCopyRequest.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptCopyRequest, ReadsWhatTheCommandLineChose) {
    const struct {
        const char* line;
        bool understood;
        qint32 id;
        std::optional<PictureCopy> picture;
        int answerSeconds;
    } cases[] = {
        {"copy 7", true, 7, std::nullopt, ScriptCopyRequest::DefaultAnswerSeconds},
        {"copy 7 image", true, 7, PictureCopy::Image, ScriptCopyRequest::DefaultAnswerSeconds},
        {"copy 7 file", true, 7, PictureCopy::File, ScriptCopyRequest::DefaultAnswerSeconds},
        {"copy 7 ask 5", true, 7, std::nullopt, 5},
        {"  copy   7  ask  5 ", true, 7, std::nullopt, 5},
        {"copy 7 ask", false, 0, std::nullopt, 0},
        {"copy 7 ask 0", false, 0, std::nullopt, 0},
        {"copy 7 ask 3601", false, 0, std::nullopt, 0},
        {"copy 7 image 5", false, 0, std::nullopt, 0},
        {"copy 7 both", false, 0, std::nullopt, 0},
        {"copy 0", false, 0, std::nullopt, 0},
        {"copy -3", false, 0, std::nullopt, 0},
        {"copy seven", false, 0, std::nullopt, 0},
        {"paste 7", false, 0, std::nullopt, 0},
        {"copy", false, 0, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const std::optional<ScriptCopyRequest> request = ScriptCopyRequest::parse(c.line);
        ASSERT_EQ(request.has_value(), c.understood) << c.line;
        if (!request) continue;
        EXPECT_EQ(request->id, c.id) << c.line;
        EXPECT_EQ(request->picture, c.picture) << c.line;
        EXPECT_EQ(request->answerSeconds, c.answerSeconds) << c.line;
        // What the command line sends reads back as it was meant.
        const std::optional<ScriptCopyRequest> again = ScriptCopyRequest::parse(request->line());
        ASSERT_TRUE(again) << request->line().constData();
        EXPECT_EQ(again->picture, request->picture) << c.line;
        if (!request->picture) {
            EXPECT_EQ(again->answerSeconds, request->answerSeconds) << c.line;
        }
    }
}

} // namespace
