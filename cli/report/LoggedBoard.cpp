// SPDX-License-Identifier: MIT
#include "cli/report/LoggedBoard.h"

namespace cli {

const char* OutcomeWord(BoardOutcome outcome) {
    switch (outcome) {
        case BoardOutcome::kConfirmed:
            return "confirmed";
        case BoardOutcome::kFailed:
            return "failed";
        case BoardOutcome::kUnknown:
            return "unknown";
    }
    // Reached only for a value that is no enumerator. The switch has no default, so compilers can
    // warn when a new outcome lacks a case.
    return "failed";
}

}  // namespace cli
