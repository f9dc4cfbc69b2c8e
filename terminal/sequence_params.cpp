/*
 * Accumulates the parameter and intermediate bytes of one sequence into fixed arrays. Collect and
 * CollectParameters hand digits and ';' to the inline AddDigit and EndParameter and keep other
 * bytes as intermediates. Reset clears the counts before each sequence, and Param reads values
 * back.
 */
#include "terminal/sequence_params.h"

// The arrays are not cleared: AddDigit and EndParameter write each slot as they count it, and
// Param never reads past paramCount_.
void CSequenceParams::Reset() {
    intermediateCount_ = 0;
    leadingMarker_ = 0;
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
        // A marker counts only as the very first byte, so "CSI > c" records '>' while "CSI 1 > c"
        // and "CSI ? > c" record 0.
        if (intermediateCount_ == 0 && paramCount_ == 0 && byte >= '<' && byte <= '>') {
            leadingMarker_ = byte;  // nothing came before it
        }
        intermediates_[intermediateCount_++] = byte;
    }
}

size_t CSequenceParams::CollectParameters(const uint8_t* data, size_t length) {
    size_t i = 0;
    for (; i < length; ++i) {
        const uint8_t byte = data[i];
        if (byte >= '0' && byte <= '9') {
            AddDigit(byte - '0');
        } else if (byte == ';') {
            EndParameter();
        } else {
            break;
        }
    }
    return i;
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
