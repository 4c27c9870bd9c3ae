#include "MathEventRoutines.h"

#include "EventForwarding.h"
#include "EventProcessorEvents.h"
#include "FloatToInt.h"
#include "SharedTables.h"
#include "TModuleMem.h"
#include "TableLookup.h"

#include <cmath>

namespace {

// 1 / (2 pi): radians to periods.
constexpr double kRadiansToPeriods = 0.15915493667125702;

// The value words of a one-voice memory that has at least `words` of them, else null.
float* Words(TModuleMem* mem, int words) {
    if (mem == nullptr || mem->mpOutValues == nullptr || mem->mNumOutputs < words) return nullptr;
    return mem->mpOutValues;
}

// Stores the result in word w and passes it on along the event list of the output it belongs to:
// list w, except where the outputs stand in another order than their words (Modulo's "Div" and
// "Mod", Rectify/Sign's "Sign" and "Out": the lists follow the order of the outputs).
void SendOn(TModuleMem* mem, float* words, int w, int list, float result) {
    words[w] = result;
    ForwardEventAllVoicesValue(mem, list, result);
}

void Send(TModuleMem* mem, float* words, int w, float result) {
    SendOn(mem, words, w, w, result);
}

// Routines with one output in word 0.
template <float (*F)(float)> void SingleOutputEvent(TModuleMem* mem, std::int32_t, float value) {
    if (float* w = Words(mem, 1)) Send(mem, w, 0, F(value));
}

float Negate(float x) {
    return -x;
}
float Reciprocal(float x) {
    return x != 0.0f ? 1.0f / x : 0.0f;
}
float Rectify(float x) {
    return std::fabs(x);
}
float SquareRoot(float x) {
    return x > 0.0f ? std::sqrt(x) : 0.0f;
}
float InverseSquareRoot(float x) {
    return x > 0.0f ? 1.0f / std::sqrt(x) : 0.0f;
}
float Sine(float x) {
    return SinePeriods(x);
}
float ArcSin(float x) {
    if (x > 1.0f) return 0.25f;
    if (x < -1.0f) return -0.25f;
    return static_cast<float>(std::asin(static_cast<double>(x)) * kRadiansToPeriods);
}
float ArcCos(float x) {
    if (x > 1.0f) return 0.0f;
    if (x < -1.0f) return 0.5f;
    return static_cast<float>(std::acos(static_cast<double>(x)) * kRadiansToPeriods);
}
float ArcTan(float x) {
    return static_cast<float>(std::atan(static_cast<double>(x)) * kRadiansToPeriods);
}
// 10^(dB / 20) for about -120.4 to +120.4 dB.
float DbToGainValue(float x) {
    return ExpTableAt(static_cast<double>(x) * 9.965784072875977 + 1200.0);
}
// 440 * 2^((p - 69) / 12).
float PitchToHertz(float x) {
    return ExpTableAt(static_cast<double>(x) * 5.0 + 1381.881591796875);
}
float GainToDb(float x) {
    return x > 0.0f ? static_cast<float>(std::log(static_cast<double>(x)) * 8.685890197753906) : -300.0f;
}
float HertzToPitch(float x) {
    return x > 0.0f ? static_cast<float>(std::log(static_cast<double>(x)) * 17.312339782714844 -
                                         36.376319885253906)
                    : -300.0f;
}

// Division: word 0 = X / Y (0 when Y is 0), passed on before the arriving input is stored, so that
// an event that comes round a loop meanwhile still sees the previous input.
float Quotient(float x, float y) {
    return y != 0.0f ? x / y : 0.0f;
}

// Modulo: Mod = A - q B with q = floor(A / B) (so the remainder takes the divisor's sign), Div = q;
// both 0 when B is 0.
void SendModulo(TModuleMem* mem, float* w) {
    const float a = w[2];
    const float b = w[3];
    float q = 0.0f;
    float r = 0.0f;
    if (b != 0.0f) {
        q = std::floor(a / b);
        r = a - q * b;
    }
    SendOn(mem, w, 0, 1, r); // "Mod", the module's second output
    SendOn(mem, w, 1, 0, q); // "Div", its first
}

// Power: X^Y, except 0 to a negative power gives 0.
void SendPower(TModuleMem* mem, float* w) {
    const float x = w[1];
    const float y = w[2];
    const float result = x == 0.0f && y < 0.0f
                             ? 0.0f
                             : static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
    Send(mem, w, 0, result);
}

} // namespace

float SinePeriods(float x, bool quarter) {
    const float p = x * 256.0f;
    const float f = std::floor(p);
    const std::int32_t index = (TruncToInt(f) + (quarter ? 64 : 0)) & 255;
    // Beyond the int32 range the fraction is 0 and entry 0 is read; the index stays in the table.
    return (p - f) * SineSlopeTable[index] + SineTable[index];
}

void MonoNegateEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<&Negate>(mem, voice, value);
}
void MonoReciprocalEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<&Reciprocal>(mem, voice, value);
}
void MonoRectifyEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<&Rectify>(mem, voice, value);
}
void MonoSquareRootEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<&SquareRoot>(mem, voice, value);
}
void MonoInverseSquareRootEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<&InverseSquareRoot>(mem, voice, value);
}
void MonoSineEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<&Sine>(mem, voice, value);
}
void MonoArcSinEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<&ArcSin>(mem, voice, value);
}
void MonoArcCosEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<&ArcCos>(mem, voice, value);
}
void MonoArcTanEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<&ArcTan>(mem, voice, value);
}
void MonoDbToGainEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<&DbToGainValue>(mem, voice, value);
}
void MonoPitchToHertzEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<&PitchToHertz>(mem, voice, value);
}
void MonoGainToDbEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<&GainToDb>(mem, voice, value);
}
void MonoHertzToPitchEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SingleOutputEvent<&HertzToPitch>(mem, voice, value);
}

void MonoDivideXEvent(TModuleMem* mem, std::int32_t, float value) {
    float* w = Words(mem, 3);
    if (w == nullptr) return;
    Send(mem, w, 0, Quotient(value, w[2]));
    w[1] = value;
}

void MonoDivideYEvent(TModuleMem* mem, std::int32_t, float value) {
    float* w = Words(mem, 3);
    if (w == nullptr) return;
    Send(mem, w, 0, Quotient(w[1], value));
    w[2] = value;
}

void MonoModuloAEvent(TModuleMem* mem, std::int32_t, float value) {
    if (float* w = Words(mem, 4)) {
        w[2] = value;
        SendModulo(mem, w);
    }
}

void MonoModuloBEvent(TModuleMem* mem, std::int32_t, float value) {
    if (float* w = Words(mem, 4)) {
        w[3] = value;
        SendModulo(mem, w);
    }
}

void MonoRectifySignEvent(TModuleMem* mem, std::int32_t, float value) {
    float* w = Words(mem, 2);
    if (w == nullptr) return;
    const bool positive = value >= 0.0f;
    SendOn(mem, w, 0, 1, positive ? value : -value); // "Out", the module's second output
    SendOn(mem, w, 1, 0, positive ? 1.0f : -1.0f);   // "Sign", its first
}

void MonoSineCosineEvent(TModuleMem* mem, std::int32_t, float value) {
    float* w = Words(mem, 2);
    if (w == nullptr) return;
    Send(mem, w, 0, SinePeriods(value));
    Send(mem, w, 1, SinePeriods(value, true));
}

void MonoPowerXEvent(TModuleMem* mem, std::int32_t, float value) {
    if (float* w = Words(mem, 3)) {
        w[1] = value;
        SendPower(mem, w);
    }
}

void MonoPowerYEvent(TModuleMem* mem, std::int32_t, float value) {
    if (float* w = Words(mem, 3)) {
        w[2] = value;
        SendPower(mem, w);
    }
}

void MonoQuantizeEvent(TModuleMem* mem, std::int32_t, float value) {
    float* w = Words(mem, 2);
    if (w == nullptr || mem->mppInputs == nullptr || mem->mNumInputs < 2 || mem->mppInputs[0] == nullptr ||
        mem->mppInputs[1] == nullptr)
        return;
    const float offset = *mem->mppInputs[0];
    const float step = *mem->mppInputs[1];
    float out = value;
    float err = 0.0f;
    if (step != 0.0f) {
        const float h = (value - offset) / step;
        // Rounded half away from zero. The whole number stays a float: an integer conversion would
        // turn a quotient beyond the int32 range into its lowest value.
        const float n = h > 0.0f ? std::trunc(h + 0.5f) : std::trunc(h - 0.5f);
        out = offset + step * n;
        err = out - value;
    }
    Send(mem, w, 0, out);
    Send(mem, w, 1, err);
}

namespace {

constexpr EventRoutines kMathEventRows[] = {
    {9, kBothListed, nullptr, &MonoNegateEvent},              // "Invert, -x" input 1
    {14, kBothListed, nullptr, &MonoReciprocalEvent},         // "Reciprocal, 1/x" input 1
    {15, kBothListed, nullptr, &MonoDivideXEvent},            // "Divide, x/y" input 1
    {16, kBothListed, nullptr, &MonoDivideYEvent},            // "Divide, x/y" input 2
    {93, kBothListed, &QuantizeEvent, &MonoQuantizeEvent},    // "Quantize" (Math) "In"
    {94, kBothListed, &TimerTrigEvent, &MonoTimerTrigEvent},  // "Timer" "Trig"
    {100, kBothListed, nullptr, &MonoDbToGainEvent},          // "Expon. (A)" "Lvl"
    {101, kBothListed, nullptr, &MonoPitchToHertzEvent},      // "Expon. (F)" "P"
    {102, kBothListed, nullptr, &MonoGainToDbEvent},          // "Log. (A)" "A"
    {103, kBothListed, nullptr, &MonoHertzToPitchEvent},      // "Log. (F)" "F"
    {104, kBothListed},                                       // "Audio Smoother" input 1
    {208, kBothListed, nullptr, &MonoSineCosineEvent},        // "Sine/Cosine" "In"
    {209, kBothListed, nullptr, &MonoSquareRootEvent},        // "Square Root" "In"
    {210, kBothListed, nullptr, &MonoModuloAEvent},           // "Modulo, x%y" "A"
    {211, kBothListed, nullptr, &MonoModuloBEvent},           // "Modulo, x%y" "B"
    {212, kBothListed},                                       // "Compare/Equal" "A"
    {213, kBothListed},                                       // "Compare/Equal" "B"
    {329, kBothListed, nullptr, &MonoSubtractXEvent},         // "Subtract" input 1
    {330, kBothListed, nullptr, &MonoSubtractYEvent},         // "Subtract" input 2; "GIOPTest" "-"
    {331, kBothListed, nullptr, &MonoMulAddAEvent},           // "Mult/Add, a*b+c" input 1
    {332, kBothListed, nullptr, &MonoMulAddBEvent},           // "Mult/Add, a*b+c" input 2
    {333, kBothListed, nullptr, &MonoMulAddCEvent},           // "Mult/Add, a*b+c" input 3
    {351, kBothListed},                                       // "Compare" "A"
    {352, kBothListed},                                       // "Compare" "B"
    {353, kBothListed, nullptr, &MonoRectifyEvent},           // "Rectify, |x|" "In"
    {354, kBothListed, nullptr, &MonoRectifySignEvent},       // "Rectify/Sign" "In"
    {355, kBothListed, nullptr, &MonoPowerXEvent},            // "Power, x^y" "X"
    {356, kBothListed, nullptr, &MonoPowerYEvent},            // "Power, x^y" "Y"
    {357, kBothListed, nullptr, &MonoInverseSquareRootEvent}, // "1 / Square Root" "In"
    {358, kBothListed, nullptr, &MonoSineEvent},              // "Sine" (Math) "In"
    {359, kBothListed, nullptr, &MonoArcSinEvent},            // "ArcSin" "In"
    {360, kBothListed, nullptr, &MonoArcCosEvent},            // "ArcCos" "In"
    {361, kBothListed, nullptr, &MonoArcTanEvent},            // "ArcTan" "In"
};

} // namespace

std::span<const EventRoutines> MathEventRows() {
    return kMathEventRows;
}
