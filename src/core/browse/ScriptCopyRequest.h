#pragma once

#include "browse/CopyBack.h"

#include <QByteArray>
#include <optional>

// What `brimora-cli copy` asks of the running program, as one line on its control channel:
//   "copy ID"                 copy item ID; a picture follows the GraphicsStore setting (and may ask)
//   "copy ID image"           a picture goes as the image, without asking
//   "copy ID file"            a picture goes as its file, without asking
//   "copy ID ask SECONDS"     as "copy ID", and a question in the window waits at most SECONDS for its answer
struct ScriptCopyRequest {
    static constexpr int DefaultAnswerSeconds = 60;
    static constexpr int MaxAnswerSeconds = 3600;

    qint32 id = 0;
    std::optional<PictureCopy> picture; // chosen by the command (Image or File); none: as the setting says
    int answerSeconds = DefaultAnswerSeconds;

    QByteArray line() const;
    // None when the line is not a copy command or a part of it is not understood.
    static std::optional<ScriptCopyRequest> parse(const QByteArray& line);
};
