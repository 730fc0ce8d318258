#pragma once

#include <optional>
#include <string_view>

#include "terminal/protocol/key_decoder.h"

namespace quillset {

// Asks the terminal `questions` (whose answers `decoder` keeps), then where its cursor is,
// together with its device attributes (which every terminal answers, and after all else, so
// their arrival ends the wait early). Keys typed meanwhile go into `decoder`. nullopt when
// no position came within `timeoutMs`.
std::optional<CursorReport> askCursorPosition(int replies, int display, KeyDecoder& decoder,
                                              int timeoutMs, std::string_view questions = {});

// Reads the terminal's answers into `decoder` until every batch of questions asked is
// answered, for at most `timeoutMs`. False when the wait ran out first.
bool awaitAnswers(int replies, KeyDecoder& decoder, int timeoutMs);

}  // namespace quillset
