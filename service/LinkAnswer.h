#pragma once
// The reception service's side of the console link, apart from the transport: the request
// frame it sends and the checks of an answer line it reads back (the frame and its check code
// are foundation/LinkFrame.h). Both work on the line's cp1251 bytes; the caller encodes its
// request text once and decodes the accepted data once (service/ServiceEngine); the readers of
// that data are service/AnswerContent.h.
#include <string>

// "     " + prefix + ":" + command (+ ":" when the command carries none) + check code; the five
// leading blanks are not counted in the code. UTF-8 in; out the cp1251 bytes that go on the
// line, without the line end (the transport's).
std::string MakeRequestFrame(const std::string& prefix, const std::string& command);

enum class TAnswerCheck {
    Other,        // blank, or not the answer to `name`: keep reading
    ErrorAnswer,  // an error answer ("_Error:"); `data` holds the console's definite refusal of
                  // the command's content ("<name>_Error:bad data" or "..._Error:no data" in a
                  // frame whose check code holds), "" for any other error answer
    Refused,      // the answer to `name` is malformed or fails its check code
    Accepted,     // `data`: the text after "_OK:" up to the check code, without a final ":"
};

// The checks of one answer line (cp1251 bytes as read, control characters at the ends
// allowed) to the request `name` (cp1251).
TAnswerCheck CheckAnswerFrame(const std::string& line, const std::string& name, std::string& data);
