#include "ReceivePath.h"

namespace nmea {

ReceivePath::ReceivePath(ReceiveSink& sink, const ReceiveProfile& profile)
    : sink_(sink), rules_(profile.rules), assembler_(profile.rules), parser_(status_, readOuts_, profile.dialect) {}

void ReceivePath::feed(std::string_view bytes) {
    ++statusVersion_;
    assembler_.feed(bytes, *this);
}

void ReceivePath::flush() {
    assembler_.flush(*this);
}

Changes ReceivePath::parse(std::string_view sentence) {
    ++statusVersion_;
    parser_.parseSentence(sentence);
    return parser_.lastChanges();
}

void ReceivePath::dropPartialLine() {
    assembler_ = LineAssembler(rules_);
}

void ReceivePath::reset() {
    ++statusVersion_;
    dropPartialLine();
    status_ = ReceiverStatus{};
    readOuts_ = ReadOuts{};
    parser_.forget();
}

void ReceivePath::sentence(std::string_view text) {
    sink_.parsed(text, parse(text));
}

}  // namespace nmea
