#include "terminal/sequence_params.h"

void CSequenceParams::Reset() {
    intermediateCount_ = 0;
    paramCount_ = 0;
    atParamStart_ = true;
}

void CSequenceParams::Collect(uint8_t byte) {
    if (HasIntermediate(byte)) {
        return;
    }
    if (byte >= '0' && byte <= '9') {
        AddDigit(byte - '0');
    } else if (byte == ';') {
        EndParameter();
    } else if (intermediateCount_ < kMaxIntermediates) {
        intermediates_[intermediateCount_++] = byte;
    }
}

void CSequenceParams::AddDigit(int digit) {
    if (atParamStart_) {
        if (paramCount_ == kMaxParams) {
            return;  // a 33rd parameter is not kept; its digits are dropped
        }
        atParamStart_ = false;
        values_[paramCount_] = 0;
        omitted_[paramCount_] = false;
        ++paramCount_;
    }
    int32_t& value = values_[paramCount_ - 1];
    value = value > (kMaxValue - digit) / 10 ? kMaxValue : value * 10 + digit;
}

void CSequenceParams::EndParameter() {
    if (!atParamStart_) {
        atParamStart_ = true;
        return;
    }
    if (paramCount_ < kMaxParams) {
        values_[paramCount_] = 0;
        omitted_[paramCount_] = true;
        ++paramCount_;
    }
}

bool CSequenceParams::HasIntermediate(uint8_t byte) const {
    for (int i = 0; i < intermediateCount_; ++i) {
        if (intermediates_[i] == byte) {
            return true;
        }
    }
    return false;
}

int CSequenceParams::Param(int index, int fallback) const {
    if (index < 0 || index >= paramCount_ || omitted_[index]) {
        return fallback;
    }
    return values_[index];
}
