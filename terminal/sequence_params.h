// Parameters and intermediates of the escape or control sequence being parsed.
#pragma once

#include <array>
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

    bool HasIntermediate(uint8_t byte) const;
    bool HasIntermediates() const { return intermediateCount_ > 0; }
    int IntermediateCount() const { return intermediateCount_; }
    uint8_t Intermediate(int index) const { return intermediates_[index]; }
    const uint8_t* Intermediates() const { return intermediates_.data(); }

    // The parameter at `index`, or `fallback` when it was omitted or not given.
    // An explicit 0 stays 0.
    int Param(int index, int fallback) const;
    int ParamCount() const { return paramCount_; }

private:
    void AddDigit(int digit);
    void EndParameter();

    std::array<uint8_t, kMaxIntermediates> intermediates_{};
    int intermediateCount_ = 0;
    std::array<int32_t, kMaxParams> values_{};
    std::array<bool, kMaxParams> omitted_{};
    int paramCount_ = 0;
    bool atParamStart_ = true;
};
