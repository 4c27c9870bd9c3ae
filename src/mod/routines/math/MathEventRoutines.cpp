#include "MathEventRoutines.h"

#include "EventForwarding.h"
#include "EventProcessorEvents.h"
#include "MathKernels.h"
#include "MathState.h"
#include "MonoModifierRoutines.h"
#include "Saturator2Routines.h"
#include "FloatToInt.h"
#include "SharedTables.h"
#include "TModuleMem.h"
#include "TableLookup.h"
#include "VoiceAccess.h"

#include <cmath>

namespace {

using mathkernels::UsableDivisor;

// The value words of the event's voice as one form of routine sees them: the monophonic form
// serves only one-voice memories (every voice of each target receives what it sends), the
// polyphonic form only memories of several voices (the same voice of each target). Valid() is
// false for a memory of the other form, one with fewer than `words` words or without the voice.
template <bool kPoly> class FormVoice {
public:
    FormVoice(TModuleMem* mem, std::int32_t voice, int words)
        : mem_(mem), voice_(voice), valid_(VoiceOfForm<kPoly>(mem, voice, words).Valid()) {}
    bool Valid() const { return valid_; }
    float& operator[](int w) const {
        if constexpr (kPoly)
            return mem_->mppOut[w][voice_];
        else
            return mem_->mpOut[w];
    }
    TModuleMem* Mem() const { return mem_; }
    // Stores `result` in word w and passes the computed value on along event output `list`.
    void Send(int w, int list, float result) const {
        (*this)[w] = result;
        if constexpr (kPoly)
            ForwardEventValue(mem_, list, voice_, result);
        else
            ForwardEventAllVoicesValue(mem_, list, result);
    }
    void Send(int w, float result) const { Send(w, w, result); }
    // Stores `result` in word w and passes the word on along output w, read afresh for every call.
    void SendWord(int w, float result) const {
        float& word = (*this)[w];
        word = result;
        if constexpr (kPoly)
            ForwardEvent(mem_, w, voice_, &word);
        else
            ForwardEventAllVoices(mem_, w, &word);
    }
    // A 32-bit integer word.
    std::int32_t Int(int w) const { return IntOf((*this)[w]); }
    void SetIntWord(int w, std::int32_t value) const { SetInt((*this)[w], value); }

private:
    TModuleMem* mem_;
    std::int32_t voice_;
    bool valid_;
};

// Routines with one output in word 0.
template <bool kPoly, float (*F)(float)>
void SingleOutputEvent(TModuleMem* mem, std::int32_t voice, float value) {
    const FormVoice<kPoly> v(mem, voice, MathSlot::kOut + 1);
    if (v.Valid()) v.Send(MathSlot::kOut, F(value));
}

float Negate(float x) {
    return -x;
}
// 0 for 0 (either sign) and NaN.
float Reciprocal(float x) {
    return UsableDivisor(x) ? 1.0f / x : 0.0f;
}
float Rectify(float x) {
    return std::fabs(x);
}
// On events a NaN passes through the root.
float SquareRoot(float x) {
    return x > 0.0f || std::isnan(x) ? std::sqrt(x) : 0.0f;
}
float InverseSquareRoot(float x) {
    return x > 0.0f || std::isnan(x) ? 1.0f / std::sqrt(x) : 0.0f;
}
float Sine(float x) {
    return SinePeriods(x);
}
float ArcSin(float x) {
    return static_cast<float>(mathkernels::ArcSinPeriods(x));
}
float ArcCos(float x) {
    return static_cast<float>(mathkernels::ArcCosPeriods(x));
}
float ArcTan(float x) {
    return static_cast<float>(std::atan(static_cast<double>(x)) * mathkernels::kRadiansToPeriods);
}
// 10^(dB / 20) for about -120.4 to +120.4 dB.
float DbToGainValue(float x) {
    return mathkernels::DbToAmplitude(x);
}
// 440 * 2^((p - 69) / 12).
float PitchToHertz(float x) {
    return mathkernels::PitchToHertzAt(x);
}
float GainToDb(float x) {
    return static_cast<float>(mathkernels::LogLevel(x));
}
float HertzToPitch(float x) {
    return static_cast<float>(mathkernels::LogPitch(x));
}

// Division: word 0 = X / Y (0 when Y is 0 or NaN), passed on before the arriving input is stored,
// so that an event that comes round a loop meanwhile still sees the previous input.
float Quotient(float x, float y) {
    return UsableDivisor(y) ? x / y : 0.0f;
}

template <bool kPoly, int kInputWord> void DivideEvent(TModuleMem* mem, std::int32_t voice, float value) {
    using S = TwoInputMathSlot;
    const FormVoice<kPoly> v(mem, voice, S::kCount);
    if (!v.Valid()) return;
    v.Send(S::kOut, kInputWord == S::kX ? Quotient(value, v[S::kY]) : Quotient(v[S::kX], value));
    v[kInputWord] = value;
}

// Modulo: Mod = A - q B with q = floor(A / B) (so the remainder takes the divisor's sign), Div = q;
// both 0 when B is 0 or NaN. "Mod" (word 0) goes out first, on the module's second output.
template <bool kPoly, int kInputWord> void ModuloEvent(TModuleMem* mem, std::int32_t voice, float value) {
    using S = ModuloSlot;
    const FormVoice<kPoly> v(mem, voice, S::kCount);
    if (!v.Valid()) return;
    v[kInputWord] = value;
    const float a = v[S::kA];
    const float b = v[S::kB];
    float q = 0.0f;
    float r = 0.0f;
    if (UsableDivisor(b)) {
        q = std::floor(a / b);
        r = a - q * b;
    }
    v.Send(S::kMod, 1, r); // "Mod", the module's second output
    v.Send(S::kDiv, 0, q); // "Div", its first
}

template <bool kPoly> void RectifySignEvent(TModuleMem* mem, std::int32_t voice, float value) {
    using S = RectifySignSlot;
    const FormVoice<kPoly> v(mem, voice, S::kCount);
    if (!v.Valid()) return;
    const bool positive = value >= 0.0f;
    v.Send(S::kOut, 1, positive ? value : -value); // "Out", the module's second output
    v.Send(S::kSign, 0, positive ? 1.0f : -1.0f);  // "Sign", its first
}

template <bool kPoly> void SineCosineEvent(TModuleMem* mem, std::int32_t voice, float value) {
    const FormVoice<kPoly> v(mem, voice, SineCosineSlot::kCount);
    if (!v.Valid()) return;
    v.Send(SineCosineSlot::kSine, SinePeriods(value));
    v.Send(SineCosineSlot::kCosine, SinePeriods(value, true));
}

// Power: word 0 = X^Y from the words 1 (X) and 2 (Y), after the arriving one is stored.
template <bool kPoly, int kInputWord> void PowerEvent(TModuleMem* mem, std::int32_t voice, float value) {
    using S = TwoInputMathSlot;
    const FormVoice<kPoly> v(mem, voice, S::kCount);
    if (!v.Valid()) return;
    v[kInputWord] = value;
    v.Send(S::kOut, static_cast<float>(PowerOf(v[S::kX], v[S::kY])));
}

template <bool kPoly> void QuantizeForm(TModuleMem* mem, std::int32_t voice, float value) {
    const FormVoice<kPoly> v(mem, voice, QuantizeSlot::kCount);
    if (!v.Valid() || mem->mppInputs == nullptr || mem->mNumInputs < 2 || mem->mppInputs[0] == nullptr ||
        mem->mppInputs[1] == nullptr)
        return;
    const int at = kPoly ? voice : 0;
    const float offset = mem->mppInputs[0][at];
    const float step = mem->mppInputs[1][at];
    float out = value;
    float err = 0.0f;
    if (step != 0.0f) {
        const float h = (value - offset) / step;
        // Rounded half away from zero (in double, so that 0.5 below a half cannot round up); a
        // quotient beyond the int32 range takes its end.
        const std::int32_t n = SaturatingTrunc(h > 0.0f ? h + 0.5 : h - 0.5);
        out = offset + step * static_cast<float>(n);
        err = out - value;
    }
    v.Send(QuantizeSlot::kOut, out);
    v.Send(QuantizeSlot::kError, err);
}

// Subtract: word 0 = word 1 - word 2 after the arriving input is stored; word 0 is passed on.
template <bool kPoly, int kInputWord> void SubtractEvent(TModuleMem* mem, std::int32_t voice, float value) {
    using S = TwoInputMathSlot;
    const FormVoice<kPoly> v(mem, voice, S::kCount);
    if (!v.Valid()) return;
    v[kInputWord] = value;
    v.SendWord(S::kOut, v[S::kX] - v[S::kY]);
}

// Mult/Add: word 0 = word 1 * word 2 + word 3 after the arriving input is stored.
template <bool kPoly, int kInputWord> void MultAddEvent(TModuleMem* mem, std::int32_t voice, float value) {
    using S = MultAddSlot;
    const FormVoice<kPoly> v(mem, voice, S::kCount);
    if (!v.Valid()) return;
    v[kInputWord] = value;
    v.SendWord(S::kOut, v[S::kA] * v[S::kB] + v[S::kC]);
}

// Logic gates: words 0 Out, 1 Not, 2 and 3 the truth of A and B (integers 1 or 0). The arriving
// input's truth is stored, both outputs are computed, then Out and Not are passed on in turn.
enum class Gate { kAnd, kOr, kExor };

template <bool kPoly, Gate kGate, int kInputWord>
void GateEvent(TModuleMem* mem, std::int32_t voice, float value) {
    using S = LogicSlot;
    const FormVoice<kPoly> v(mem, voice, S::kCount);
    if (!v.Valid()) return;
    const bool own = value > 0.0f;
    v.SetIntWord(kInputWord, own ? 1 : 0);
    const bool other = v.Int(kInputWord == S::kATruth ? S::kBTruth : S::kATruth) != 0;
    bool out;
    if constexpr (kGate == Gate::kAnd)
        out = own && other;
    else if constexpr (kGate == Gate::kOr)
        out = own || other;
    else
        out = own != other;
    v[S::kOut] = out ? 1.0f : 0.0f;
    v[S::kNot] = out ? 0.0f : 1.0f;
    v.SendWord(S::kOut, v[S::kOut]);
    v.SendWord(S::kNot, v[S::kNot]);
}

// NOT: Out and Not stored and passed on in turn; the input is not stored.
template <bool kPoly> void NotEvent(TModuleMem* mem, std::int32_t voice, float value) {
    const FormVoice<kPoly> v(mem, voice, LogicSlot::kNot + 1);
    if (!v.Valid()) return;
    const bool in = value > 0.0f;
    v.Send(LogicSlot::kOut, in ? 0.0f : 1.0f);
    v.Send(LogicSlot::kNot, in ? 1.0f : 0.0f);
}

// Compare: words 0 >, 1 <=, 2 A, 3 B. The monophonic form takes A > B unless A <= B (a NaN gives
// >), the polyphonic one only when A > B (a NaN gives <=).
template <bool kPoly, int kInputWord> void CompareEvent(TModuleMem* mem, std::int32_t voice, float value) {
    using S = CompareSlot;
    const FormVoice<kPoly> v(mem, voice, S::kCount);
    if (!v.Valid()) return;
    v[kInputWord] = value;
    const float a = v[S::kA], b = v[S::kB];
    const bool greater = kPoly ? a > b : !(a <= b);
    v.Send(S::kGreater, greater ? 1.0f : 0.0f);
    v.Send(S::kNotGreater, greater ? 0.0f : 1.0f);
}

// Compare/Equal: words 0 >, 1 <, 2 =, 3 !=, 4 A, 5 B; the four flags stored and passed on in turn.
// A NaN gives > in the monophonic form and at the polyphonic A input, < at the polyphonic B input.
template <bool kPoly, int kInputWord>
void CompareEqualEvent(TModuleMem* mem, std::int32_t voice, float value) {
    using S = CompareEqualSlot;
    const FormVoice<kPoly> v(mem, voice, S::kCount);
    if (!v.Valid()) return;
    v[kInputWord] = value;
    const float a = v[S::kA], b = v[S::kB];
    enum { kGreater, kLess, kEqual } order;
    if (kPoly && kInputWord == S::kB) // A > B, then A >= B
        order = a > b ? kGreater : (a >= b ? kEqual : kLess);
    else if (kPoly) // B >= A fails first
        order = !(b >= a) ? kGreater : (b > a ? kLess : kEqual);
    else // A <= B and B <= A, then A <= B
        order = a <= b ? (b <= a ? kEqual : kLess) : kGreater;
    v.Send(S::kGreater, order == kGreater ? 1.0f : 0.0f);
    v.Send(S::kLess, order == kLess ? 1.0f : 0.0f);
    v.Send(S::kEqual, order == kEqual ? 1.0f : 0.0f);
    v.Send(S::kNotEqual, order == kEqual ? 0.0f : 1.0f);
}

} // namespace

float PowerOf(float x, float y) {
    if (!(x > 0.0f || x < 0.0f) && y < 0.0f) return 0.0f;
    return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}

float SinePeriods(float x, bool quarter) {
    const float p = x * 256.0f;
    const float f = std::floor(p);
    const std::int32_t index = (TruncToInt(f) + (quarter ? 64 : 0)) & 255;
    // Beyond the int32 range the fraction is 0 and entry 0 is read; the index stays in the table.
    return (p - f) * SineSlopeTable[index] + SineTable[index];
}

void MonoNegateEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<false, &Negate>(mem, voice, value);
}
void MonoReciprocalEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<false, &Reciprocal>(mem, voice, value);
}
void MonoRectifyEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<false, &Rectify>(mem, voice, value);
}
void MonoSquareRootEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<false, &SquareRoot>(mem, voice, value);
}
void MonoInverseSquareRootEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<false, &InverseSquareRoot>(mem, voice, value);
}
void MonoSineEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<false, &Sine>(mem, voice, value);
}
void MonoArcSinEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<false, &ArcSin>(mem, voice, value);
}
void MonoArcCosEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<false, &ArcCos>(mem, voice, value);
}
void MonoArcTanEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<false, &ArcTan>(mem, voice, value);
}
void MonoDbToGainEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<false, &DbToGainValue>(mem, voice, value);
}
void MonoPitchToHertzEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<false, &PitchToHertz>(mem, voice, value);
}
void MonoGainToDbEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<false, &GainToDb>(mem, voice, value);
}
void MonoHertzToPitchEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<false, &HertzToPitch>(mem, voice, value);
}
void MonoDivideXEvent(TModuleMem* mem, std::int32_t voice, float value) {
    DivideEvent<false, TwoInputMathSlot::kX>(mem, voice, value);
}
void MonoDivideYEvent(TModuleMem* mem, std::int32_t voice, float value) {
    DivideEvent<false, TwoInputMathSlot::kY>(mem, voice, value);
}
void MonoModuloAEvent(TModuleMem* mem, std::int32_t voice, float value) {
    ModuloEvent<false, ModuloSlot::kA>(mem, voice, value);
}
void MonoModuloBEvent(TModuleMem* mem, std::int32_t voice, float value) {
    ModuloEvent<false, ModuloSlot::kB>(mem, voice, value);
}
void MonoRectifySignEvent(TModuleMem* mem, std::int32_t voice, float value) {
    RectifySignEvent<false>(mem, voice, value);
}
void MonoSineCosineEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SineCosineEvent<false>(mem, voice, value);
}
void MonoPowerXEvent(TModuleMem* mem, std::int32_t voice, float value) {
    PowerEvent<false, TwoInputMathSlot::kX>(mem, voice, value);
}
void MonoPowerYEvent(TModuleMem* mem, std::int32_t voice, float value) {
    PowerEvent<false, TwoInputMathSlot::kY>(mem, voice, value);
}
void MonoQuantizeEvent(TModuleMem* mem, std::int32_t voice, float value) {
    QuantizeForm<false>(mem, voice, value);
}
void MonoSubtractXEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SubtractEvent<false, TwoInputMathSlot::kX>(mem, voice, value);
}
void MonoSubtractYEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SubtractEvent<false, TwoInputMathSlot::kY>(mem, voice, value);
}
void MonoMulAddAEvent(TModuleMem* mem, std::int32_t voice, float value) {
    MultAddEvent<false, MultAddSlot::kA>(mem, voice, value);
}
void MonoMulAddBEvent(TModuleMem* mem, std::int32_t voice, float value) {
    MultAddEvent<false, MultAddSlot::kB>(mem, voice, value);
}
void MonoMulAddCEvent(TModuleMem* mem, std::int32_t voice, float value) {
    MultAddEvent<false, MultAddSlot::kC>(mem, voice, value);
}

void QuantizeEvent(TModuleMem* mem, std::int32_t voice, float value) {
    QuantizeForm<true>(mem, voice, value);
}

void SubtractInput1Event(TModuleMem* mem, std::int32_t voice, float value) {
    SubtractEvent<true, TwoInputMathSlot::kX>(mem, voice, value);
}
void SubtractInput2Event(TModuleMem* mem, std::int32_t voice, float value) {
    SubtractEvent<true, TwoInputMathSlot::kY>(mem, voice, value);
}
void MultAddInputAEvent(TModuleMem* mem, std::int32_t voice, float value) {
    MultAddEvent<true, MultAddSlot::kA>(mem, voice, value);
}
void MultAddInputBEvent(TModuleMem* mem, std::int32_t voice, float value) {
    MultAddEvent<true, MultAddSlot::kB>(mem, voice, value);
}
void MultAddInputCEvent(TModuleMem* mem, std::int32_t voice, float value) {
    MultAddEvent<true, MultAddSlot::kC>(mem, voice, value);
}
void PowerXEvent(TModuleMem* mem, std::int32_t voice, float value) {
    PowerEvent<true, TwoInputMathSlot::kX>(mem, voice, value);
}
void PowerYEvent(TModuleMem* mem, std::int32_t voice, float value) {
    PowerEvent<true, TwoInputMathSlot::kY>(mem, voice, value);
}
void ExponLevelEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<true, &DbToGainValue>(mem, voice, value);
}
void ExponPitchEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<true, &PitchToHertz>(mem, voice, value);
}
void LogLevelEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<true, &GainToDb>(mem, voice, value);
}
void LogPitchEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<true, &HertzToPitch>(mem, voice, value);
}

template <Gate kGate> void LogicAEvent(TModuleMem* mem, std::int32_t voice, float value) {
    GateEvent<true, kGate, LogicSlot::kATruth>(mem, voice, value);
}
template <Gate kGate> void LogicBEvent(TModuleMem* mem, std::int32_t voice, float value) {
    GateEvent<true, kGate, LogicSlot::kBTruth>(mem, voice, value);
}
void LogicNotEvent(TModuleMem* mem, std::int32_t voice, float value) {
    NotEvent<true>(mem, voice, value);
}
void CompareAEvent(TModuleMem* mem, std::int32_t voice, float value) {
    CompareEvent<true, CompareSlot::kA>(mem, voice, value);
}
void CompareBEvent(TModuleMem* mem, std::int32_t voice, float value) {
    CompareEvent<true, CompareSlot::kB>(mem, voice, value);
}
void CompareEqualAEvent(TModuleMem* mem, std::int32_t voice, float value) {
    CompareEqualEvent<true, CompareEqualSlot::kA>(mem, voice, value);
}
void CompareEqualBEvent(TModuleMem* mem, std::int32_t voice, float value) {
    CompareEqualEvent<true, CompareEqualSlot::kB>(mem, voice, value);
}

void MonoAndAEvent(TModuleMem* mem, std::int32_t voice, float value) {
    GateEvent<false, Gate::kAnd, LogicSlot::kATruth>(mem, voice, value);
}
void MonoAndBEvent(TModuleMem* mem, std::int32_t voice, float value) {
    GateEvent<false, Gate::kAnd, LogicSlot::kBTruth>(mem, voice, value);
}
void MonoOrAEvent(TModuleMem* mem, std::int32_t voice, float value) {
    GateEvent<false, Gate::kOr, LogicSlot::kATruth>(mem, voice, value);
}
void MonoOrBEvent(TModuleMem* mem, std::int32_t voice, float value) {
    GateEvent<false, Gate::kOr, LogicSlot::kBTruth>(mem, voice, value);
}
void MonoExorAEvent(TModuleMem* mem, std::int32_t voice, float value) {
    GateEvent<false, Gate::kExor, LogicSlot::kATruth>(mem, voice, value);
}
void MonoExorBEvent(TModuleMem* mem, std::int32_t voice, float value) {
    GateEvent<false, Gate::kExor, LogicSlot::kBTruth>(mem, voice, value);
}
void MonoNotEvent(TModuleMem* mem, std::int32_t voice, float value) {
    NotEvent<false>(mem, voice, value);
}
void MonoCompareAEvent(TModuleMem* mem, std::int32_t voice, float value) {
    CompareEvent<false, CompareSlot::kA>(mem, voice, value);
}
void MonoCompareBEvent(TModuleMem* mem, std::int32_t voice, float value) {
    CompareEvent<false, CompareSlot::kB>(mem, voice, value);
}
void MonoCompareEqualAEvent(TModuleMem* mem, std::int32_t voice, float value) {
    CompareEqualEvent<false, CompareEqualSlot::kA>(mem, voice, value);
}
void MonoCompareEqualBEvent(TModuleMem* mem, std::int32_t voice, float value) {
    CompareEqualEvent<false, CompareEqualSlot::kB>(mem, voice, value);
}

namespace {

constexpr EventRoutines kMathEventRows[] = {
    {9, kBothListed, &SingleOutputEvent<true, &Negate>, &MonoNegateEvent}, // "Invert, -x" input 1
    {14, kBothListed, &SingleOutputEvent<true, &Reciprocal>,
     &MonoReciprocalEvent}, // "Reciprocal, 1/x" input 1
    {15, kBothListed, &DivideEvent<true, TwoInputMathSlot::kX>, &MonoDivideXEvent}, // "Divide, x/y" input 1
    {16, kBothListed, &DivideEvent<true, TwoInputMathSlot::kY>, &MonoDivideYEvent}, // "Divide, x/y" input 2
    {93, kBothListed, &QuantizeEvent, &MonoQuantizeEvent},                          // "Quantize" (Math) "In"
    {94, kBothListed, &TimerTriggerEvent, &MonoTimerTrigEvent},                     // "Timer" "Trig"
    {100, kBothListed, &ExponLevelEvent, &MonoDbToGainEvent},                       // "Expon. (A)" "Lvl"
    {101, kBothListed, &ExponPitchEvent, &MonoPitchToHertzEvent},                   // "Expon. (F)" "P"
    {102, kBothListed, &LogLevelEvent, &MonoGainToDbEvent},                         // "Log. (A)" "A"
    {103, kBothListed, &LogPitchEvent, &MonoHertzToPitchEvent},                     // "Log. (F)" "F"
    {104, kBothListed, &SmootherTargetEvent, &MonoSmootherEvent},     // "Audio Smoother" input 1
    {110, kBothListed, &LogicAEvent<Gate::kAnd>, &MonoAndAEvent},     // "Logic AND" "A"
    {111, kBothListed, &LogicBEvent<Gate::kAnd>, &MonoAndBEvent},     // "Logic AND" "B"
    {112, kBothListed, &LogicAEvent<Gate::kOr>, &MonoOrAEvent},       // "Logic OR" "A"
    {113, kBothListed, &LogicBEvent<Gate::kOr>, &MonoOrBEvent},       // "Logic OR" "B"
    {114, kBothListed, &LogicAEvent<Gate::kExor>, &MonoExorAEvent},   // "Logic EXOR" "A"
    {115, kBothListed, &LogicBEvent<Gate::kExor>, &MonoExorBEvent},   // "Logic EXOR" "B"
    {116, kBothListed, &LogicNotEvent, &MonoNotEvent},                // "Logic NOT" "In"
    {208, kBothListed, &SineCosineEvent<true>, &MonoSineCosineEvent}, // "Sine/Cosine" "In"
    {209, kBothListed, &SingleOutputEvent<true, &SquareRoot>, &MonoSquareRootEvent}, // "Square Root" "In"
    {210, kBothListed, &ModuloEvent<true, ModuloSlot::kA>, &MonoModuloAEvent},       // "Modulo, x%y" "A"
    {211, kBothListed, &ModuloEvent<true, ModuloSlot::kB>, &MonoModuloBEvent},       // "Modulo, x%y" "B"
    {212, kBothListed, &CompareEqualAEvent, &MonoCompareEqualAEvent},                // "Compare/Equal" "A"
    {213, kBothListed, &CompareEqualBEvent, &MonoCompareEqualBEvent},                // "Compare/Equal" "B"
    {329, kBothListed, &SubtractInput1Event, &MonoSubtractXEvent},                   // "Subtract" input 1
    {330, kBothListed, &SubtractInput2Event, &MonoSubtractYEvent}, // "Subtract" input 2; "GIOPTest" "-"
    {331, kBothListed, &MultAddInputAEvent, &MonoMulAddAEvent},    // "Mult/Add, a*b+c" input 1
    {332, kBothListed, &MultAddInputBEvent, &MonoMulAddBEvent},    // "Mult/Add, a*b+c" input 2
    {333, kBothListed, &MultAddInputCEvent, &MonoMulAddCEvent},    // "Mult/Add, a*b+c" input 3
    {335, kBothListed, &Saturator2LevelEvent, &MonoSaturator2LevelAsymEvent},   // "Saturator 2" "LA"
    {336, kBothListed, &Saturator2KneeEvent, &MonoSaturator2KneeEvent},         // "Saturator 2" "KH"
    {337, kBothListed, &Saturator2KneeAsymEvent, &MonoSaturator2KneeAsymEvent}, // "Saturator 2" "KHA"
    {351, kBothListed, &CompareAEvent, &MonoCompareAEvent},                     // "Compare" "A"
    {352, kBothListed, &CompareBEvent, &MonoCompareBEvent},                     // "Compare" "B"
    {353, kBothListed, &SingleOutputEvent<true, &Rectify>, &MonoRectifyEvent},  // "Rectify, |x|" "In"
    {354, kBothListed, &RectifySignEvent<true>, &MonoRectifySignEvent},         // "Rectify/Sign" "In"
    {355, kBothListed, &PowerXEvent, &MonoPowerXEvent},                         // "Power, x^y" "X"
    {356, kBothListed, &PowerYEvent, &MonoPowerYEvent},                         // "Power, x^y" "Y"
    {357, kBothListed, &SingleOutputEvent<true, &InverseSquareRoot>,
     &MonoInverseSquareRootEvent},                                           // "1 / Square Root" "In"
    {358, kBothListed, &SingleOutputEvent<true, &Sine>, &MonoSineEvent},     // "Sine" (Math) "In"
    {359, kBothListed, &SingleOutputEvent<true, &ArcSin>, &MonoArcSinEvent}, // "ArcSin" "In"
    {360, kBothListed, &SingleOutputEvent<true, &ArcCos>, &MonoArcCosEvent}, // "ArcCos" "In"
    {361, kBothListed, &SingleOutputEvent<true, &ArcTan>, &MonoArcTanEvent}, // "ArcTan" "In"
};

} // namespace

std::span<const EventRoutines> MathEventRows() {
    return kMathEventRows;
}
