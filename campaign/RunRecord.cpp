#include "RunRecord.h"

namespace campaign {

const char* outcomeLabel(Outcome outcome) {
    switch (outcome) {
        case Outcome::fixed:
            return "fix";
        case Outcome::timedOut:
            return "time-out";
        case Outcome::deviceLost:
            return "device lost";
    }
    return "";
}

const char* fixKindLabel(FixKind fix) {
    switch (fix) {
        case FixKind::fix2d:
            return "2D";
        case FixKind::fix3d:
            return "3D";
        case FixKind::none:
            break;
    }
    return "";
}

const char* criterionLabel(Criterion criterion) {
    return criterion == Criterion::fix3d ? "3d" : "2d";
}

bool parseCriterion(std::string_view text, Criterion& out) {
    for (Criterion c : {Criterion::anyFix, Criterion::fix3d}) {
        if (text == criterionLabel(c)) {
            out = c;
            return true;
        }
    }
    return false;
}

}  // namespace campaign
