// Parameters and intermediates of the escape or control sequence being parsed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CSequenceParams {
public:
    // Hard limits: parameters and intermediates beyond these are ignored, and a
    // parameter value saturates at kMaxValue instead of overflowing.
    static constexpr int kMaxParams = 32;
    static constexpr int kMaxIntermediates = 16;
    static constexpr int32_t kMaxValue = 2147483647;

    void Reset();
    // Takes one byte 0x20-0x3F of a control sequence, or an intermediate of an
    // escape sequence: digits and ';' build parameters, anything else is kept
    // once as an intermediate.
    void Collect(uint8_t byte);
    // Takes the leading digits and ';' of `data` as Collect would, one after
    // the other; returns how many bytes it took.
    size_t CollectParameters(const uint8_t* data, size_t length);

    bool HasIntermediate(uint8_t byte) const;
    // The private marker '<', '=' or '>' when the parameters began with one,
    // else 0. ('?' is not reported: the handlers read it as an intermediate.)
    uint8_t LeadingMarker() const { return leadingMarker_; }
    bool HasIntermediates() const { return intermediateCount_ > 0; }
    int IntermediateCount() const { return intermediateCount_; }
    uint8_t Intermediate(int index) const { return intermediates_[index]; }
    const uint8_t* Intermediates() const { return intermediates_.data(); }

    // The parameter at `index`, or `fallback` when it was omitted or not given.
    // An explicit 0 stays 0.
    int Param(int index, int fallback) const;
    int ParamCount() const { return paramCount_; }

private:
    // Inline: they run once per parameter byte.
    void AddDigit(int digit);
    void EndParameter();

    std::array<uint8_t, kMaxIntermediates> intermediates_{};
    int intermediateCount_ = 0;
    uint8_t leadingMarker_ = 0;
    std::array<int32_t, kMaxParams> values_{};
    std::array<bool, kMaxParams> omitted_{};
    int paramCount_ = 0;
    bool atParamStart_ = true;
};

inline void CSequenceParams::AddDigit(int digit) {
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

inline void CSequenceParams::EndParameter() {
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
