/*
 * Writes a copy request as its one-line command and reads such a line back, so both ends of the
 * channel share one syntax. Reading is strict: a wrong word count, an unknown word or a number out
 * of range yields no request at all.
 */
#include "browse/ScriptCopyRequest.h"

#include <QList>

QByteArray ScriptCopyRequest::line() const {
    QByteArray out = "copy " + QByteArray::number(id);
    if (picture == PictureCopy::Image) return out + " image";
    if (picture == PictureCopy::File) return out + " file";
    return out + " ask " + QByteArray::number(answerSeconds);
}

std::optional<ScriptCopyRequest> ScriptCopyRequest::parse(const QByteArray& line) {
    // Runs of blanks count as one, and an empty line gives a single empty word, which the size
    // check refuses.
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() < 2 || words.size() > 4 || words[0] != "copy") return std::nullopt;
    ScriptCopyRequest request;
    bool ok = false;
    request.id = words[1].toInt(&ok);
    if (!ok || request.id <= 0) return std::nullopt;
    // value() gives an empty word when there is no third one, as in "copy 7".
    const QByteArray how = words.value(2);
    if (words.size() == 2) return request;
    if (how == "image" && words.size() == 3) {
        request.picture = PictureCopy::Image;
    } else if (how == "file" && words.size() == 3) {
        request.picture = PictureCopy::File;
    } else if (how == "ask" && words.size() == 4) {
        request.answerSeconds = words[3].toInt(&ok);
        if (!ok || request.answerSeconds <= 0 || request.answerSeconds > MaxAnswerSeconds) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return request;
}
