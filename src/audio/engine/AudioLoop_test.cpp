#include "AudioLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__x86_64__) || defined(_M_X64)
constexpr bool kGeneratesCode = true;
#else
constexpr bool kGeneratesCode = false;
#endif

// The forms a chain can be built in.
struct FormCase {
    const char* name;
    AudioLoopOptions options;
};

const FormCase kGenerated{"Generated", {AudioLoopForm::Generated, false}};
const FormCase kGeneratedFar{"GeneratedFar", {AudioLoopForm::Generated, true}};
const FormCase kLoop{"Loop", {AudioLoopForm::Loop, false}};

std::string FormName(const FormCase& form) {
    return form.name;
}

bool IsGeneratedForm(const FormCase& form) {
    return form.options.form == AudioLoopForm::Generated && kGeneratesCode;
}

// ---- Records that log their calls ----

struct CallLog {
    std::vector<std::int64_t> calls;
};

struct LogRecord {
    std::int32_t id = 0;
    CallLog* log = nullptr;
    bool throwNow = false;
};

// Each routine logs the record's id together with its own number K, so that a record called by the
// wrong routine shows as well as a wrong order.
template <int K> void LogCall(TModuleMem* mem) {
    auto* record = reinterpret_cast<LogRecord*>(mem);
    record->log->calls.push_back(std::int64_t{record->id} * 8 + K);
    if (record->throwNow) throw std::runtime_error("routine " + std::to_string(record->id));
}

constexpr AudioRoutine kLogRoutines[] = {&LogCall<0>, &LogCall<1>, &LogCall<2>, &LogCall<3>, &LogCall<4>};

// A chain of count logging entries over records with shuffled ids.
struct LogChain {
    CallLog log;
    std::vector<LogRecord> records;
    std::vector<AudioRoutine> routines;
    std::vector<TModuleMem*> memories;
    std::vector<std::int64_t> expected; // the log of one run

    explicit LogChain(std::size_t count) : records(count) {
        std::vector<std::int32_t> ids(count);
        std::iota(ids.begin(), ids.end(), 0);
        std::shuffle(ids.begin(), ids.end(), std::mt19937(12345));
        for (std::size_t i = 0; i < count; ++i) {
            records[i].id = ids[i];
            records[i].log = &log;
            const int k = static_cast<int>((ids[i] * 7u + i) % 5);
            routines.push_back(kLogRoutines[k]);
            memories.push_back(reinterpret_cast<TModuleMem*>(&records[i]));
            expected.push_back(std::int64_t{ids[i]} * 8 + k);
        }
        log.calls.reserve(count * 4);
    }
};

// ---- Order and completeness ----

struct OrderCase {
    FormCase form;
    std::size_t count;
};

class AudioLoopOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(AudioLoopOrder, RunsEveryEntryOnceInOrder) {
    const OrderCase& c = GetParam();
    LogChain chain(c.count);
    const AudioLoop loop(chain.routines, chain.memories, c.form.options);

    EXPECT_EQ(loop.Count(), c.count);
    ASSERT_EQ(loop.IsGenerated(), IsGeneratedForm(c.form));
    if (loop.IsGenerated()) {
        EXPECT_EQ(loop.NearCalls() + loop.FarCalls(), c.count);
        if (c.form.options.farCallsOnly)
            EXPECT_EQ(loop.NearCalls(), 0u);
        else // the code is placed where near calls reach the routines of this program
            EXPECT_EQ(loop.NearCalls(), c.count);
    }

    for (int run = 1; run <= 2; ++run) {
        loop.Run();
        ASSERT_EQ(chain.log.calls.size(), run * c.count);
        EXPECT_TRUE(std::equal(chain.expected.begin(), chain.expected.end(), chain.log.calls.end() - c.count))
            << "run " << run;
    }
}

std::vector<OrderCase> OrderCases() {
    std::vector<OrderCase> out;
    for (const FormCase& form : {kGenerated, kGeneratedFar, kLoop})
        for (std::size_t count : {1u, 1000u, 10000u})
            out.push_back({form, count});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioLoopOrder, ::testing::ValuesIn(OrderCases()), [](const auto& info) {
    return FormName(info.param.form) + "_" + std::to_string(info.param.count);
});

// ---- Float results against the loop ----

// A small signal graph: each record reads the output of an earlier one, so that the results depend
// on the order as well as on every call.
struct FloatRecord {
    const FloatRecord* input = nullptr;
    float state[2] = {0.0f, 0.0f};
    float out = 0.0f;
};

float In(const FloatRecord* r) {
    return r->input != nullptr ? r->input->out : 0.0f;
}

void Oscillator(TModuleMem* mem) {
    auto* r = reinterpret_cast<FloatRecord*>(mem);
    r->state[0] += 0.0137f + 0.001f * In(r);
    if (r->state[0] >= 1.0f) r->state[0] -= 1.0f;
    r->out = std::sin(6.2831853f * r->state[0]);
}

void OnePole(TModuleMem* mem) {
    auto* r = reinterpret_cast<FloatRecord*>(mem);
    r->state[0] += 0.1f * (In(r) - r->state[0]);
    r->out = r->state[0];
}

void Saturate(TModuleMem* mem) {
    auto* r = reinterpret_cast<FloatRecord*>(mem);
    const float x = 3.0f * In(r);
    r->out = x / (1.0f + std::fabs(x));
}

void Feedback(TModuleMem* mem) {
    auto* r = reinterpret_cast<FloatRecord*>(mem);
    r->out = 0.5f * In(r) + 0.45f * r->state[1];
    r->state[1] = r->out;
}

void Root(TModuleMem* mem) {
    auto* r = reinterpret_cast<FloatRecord*>(mem);
    const float x = In(r);
    r->out = std::copysign(std::sqrt(std::fabs(x) + 1e-3f), x) * 0.9f;
}

constexpr AudioRoutine kFloatRoutines[] = {&Oscillator, &OnePole, &Saturate, &Feedback, &Root};

struct FloatGraph {
    std::vector<FloatRecord> records;
    std::vector<AudioRoutine> routines;
    std::vector<TModuleMem*> memories;

    explicit FloatGraph(std::size_t count) : records(count) {
        std::mt19937 random(777);
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) records[i].input = &records[random() % i];
            routines.push_back(i == 0 ? &Oscillator : kFloatRoutines[random() % 5]);
            memories.push_back(reinterpret_cast<TModuleMem*>(&records[i]));
        }
    }
};

class AudioLoopFloat : public ::testing::TestWithParam<FormCase> {};

TEST_P(AudioLoopFloat, MatchesTheLoopBitForBit) {
    constexpr std::size_t kEntries = 1000;
    constexpr int kFrames = 300;
    FloatGraph chained(kEntries);
    FloatGraph looped(kEntries);
    const AudioLoop chain(chained.routines, chained.memories, GetParam().options);
    const AudioLoop loop(looped.routines, looped.memories, kLoop.options);
    ASSERT_EQ(chain.IsGenerated(), kGeneratesCode);

    for (int frame = 0; frame < kFrames; ++frame) {
        chain.Run();
        loop.Run();
    }
    std::size_t silent = 0;
    for (std::size_t i = 0; i < kEntries; ++i) {
        const FloatRecord& a = chained.records[i];
        const FloatRecord& b = looped.records[i];
        ASSERT_EQ(std::memcmp(&a.out, &b.out, sizeof(float)), 0) << "record " << i;
        ASSERT_EQ(std::memcmp(a.state, b.state, sizeof a.state), 0) << "record " << i;
        silent += a.out == 0.0f ? 1 : 0;
    }
    EXPECT_LT(silent, kEntries / 10) << "the graph should carry signal";
}

INSTANTIATE_TEST_SUITE_P(Forms, AudioLoopFloat, ::testing::Values(kGenerated, kGeneratedFar),
                         [](const auto& info) { return FormName(info.param); });

// ---- Empty and bad lists ----

TEST(AudioLoop, EmptyChainRunsNothing) {
    const AudioLoop empty;
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_FALSE(empty.IsGenerated());
    empty.Run();
    for (const FormCase& form : {kGenerated, kGeneratedFar, kLoop}) {
        const AudioLoop loop({}, {}, form.options);
        EXPECT_EQ(loop.Count(), 0u) << form.name;
        EXPECT_TRUE(loop.Code().empty()) << form.name;
        loop.Run();
    }
}

TEST(AudioLoop, RejectsListsOfDifferentLengthsAndNullRoutines) {
    LogChain chain(3);
    const std::vector<TModuleMem*> twoRecords(chain.memories.begin(), chain.memories.begin() + 2);
    std::vector<AudioRoutine> withNull = chain.routines;
    withNull[1] = nullptr;
    for (const FormCase& form : {kGenerated, kLoop}) {
        EXPECT_THROW(AudioLoop(chain.routines, twoRecords, form.options), std::invalid_argument) << form.name;
        EXPECT_THROW(AudioLoop(withNull, chain.memories, form.options), std::invalid_argument) << form.name;
    }
}

// ---- Exceptions ----

#ifdef _WIN32
// Overwrites the 32 bytes of home space above its return address with zeros, as a routine may. A
// chain frame that the unwinder cannot describe would then be read as a leaf with a null return
// address, rather than by luck from an old return address left there.
__attribute__((naked)) void ClearHomeSpace(TModuleMem*) {
    asm("movq $0, 8(%rsp)\n\t"
        "movq $0, 16(%rsp)\n\t"
        "movq $0, 24(%rsp)\n\t"
        "movq $0, 32(%rsp)\n\t"
        "ret");
}
#endif

class AudioLoopException : public ::testing::TestWithParam<FormCase> {};

TEST_P(AudioLoopException, PassesOutOfTheChainAndTheChainRunsOnAfterwards) {
    constexpr std::size_t kEntries = 8;
    constexpr std::size_t kThrowing = 3;
    LogChain chain(kEntries);
    std::vector<AudioRoutine> routines = chain.routines;
    std::vector<TModuleMem*> memories = chain.memories;
#ifdef _WIN32
    routines.insert(routines.begin() + kThrowing, &ClearHomeSpace);
    memories.insert(memories.begin() + kThrowing, nullptr);
#endif
    const AudioLoop loop(routines, memories, GetParam().options);
    ASSERT_EQ(loop.IsGenerated(), IsGeneratedForm(GetParam()));

    chain.records[kThrowing].throwNow = true;
    const std::string message = "routine " + std::to_string(chain.records[kThrowing].id);
    for (int attempt = 0; attempt < 3; ++attempt) {
        chain.log.calls.clear();
        try {
            loop.Run();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), message);
        }
        // The entries up to the throwing one ran, the rest did not.
        EXPECT_EQ(chain.log.calls,
                  std::vector<std::int64_t>(chain.expected.begin(), chain.expected.begin() + kThrowing + 1));
    }

    chain.records[kThrowing].throwNow = false;
    chain.log.calls.clear();
    loop.Run();
    EXPECT_EQ(chain.log.calls, chain.expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, AudioLoopException, ::testing::Values(kGenerated, kGeneratedFar, kLoop),
                         [](const auto& info) { return FormName(info.param); });

// ---- Calling convention at each call ----

#if defined(__x86_64__)

struct ProbeRecord {
    std::int32_t stackAtEntry = -1; // the stack pointer modulo 16 at the routine's first instruction
};

// Notes the stack alignment at entry in the record. On Windows it also writes the 32 bytes of home
// space above its return address, as any compiled routine may; a chain that did not reserve them
// would lose its return address.
__attribute__((naked)) void StackProbe(TModuleMem*) {
#ifdef _WIN32
    asm("movq %rcx, 8(%rsp)\n\t"
        "movq %rdx, 16(%rsp)\n\t"
        "movq %r8, 24(%rsp)\n\t"
        "movq %r9, 32(%rsp)\n\t"
        "movq %rsp, %rax\n\t"
        "andl $15, %eax\n\t"
        "movl %eax, (%rcx)\n\t"
        "ret");
#else
    asm("movq %rsp, %rax\n\t"
        "andl $15, %eax\n\t"
        "movl %eax, (%rdi)\n\t"
        "ret");
#endif
}

class AudioLoopConvention : public ::testing::TestWithParam<FormCase> {};

TEST_P(AudioLoopConvention, EveryCallSeesAnAlignedStackAndItsRecord) {
    std::vector<ProbeRecord> probes(50);
    std::vector<AudioRoutine> routines;
    std::vector<TModuleMem*> memories;
    for (ProbeRecord& probe : probes) {
        routines.push_back(&StackProbe);
        memories.push_back(reinterpret_cast<TModuleMem*>(&probe));
    }
    const AudioLoop loop(routines, memories, GetParam().options);
    loop.Run();
    for (std::size_t i = 0; i < probes.size(); ++i)
        EXPECT_EQ(probes[i].stackAtEntry, 8) << "entry " << i; // 16-byte aligned before the call
}

// Calls the generated function with marker values in every register the caller's convention
// preserves and stores what those registers hold afterwards in out.
__attribute__((naked)) void CallWithMarkedRegisters(const void*, std::uint64_t*) {
#ifdef _WIN32
    asm("pushq %rbx\n\t"
        "pushq %rbp\n\t"
        "pushq %rdi\n\t"
        "pushq %rsi\n\t"
        "pushq %r12\n\t"
        "pushq %r13\n\t"
        "pushq %r14\n\t"
        "pushq %r15\n\t"
        "pushq %rdx\n\t"
        "subq $32, %rsp\n\t"
        "movabsq $0x1111111111111111, %rbx\n\t"
        "movabsq $0x2222222222222222, %rbp\n\t"
        "movabsq $0x3333333333333333, %rdi\n\t"
        "movabsq $0x4444444444444444, %rsi\n\t"
        "movabsq $0x5555555555555555, %r12\n\t"
        "movabsq $0x6666666666666666, %r13\n\t"
        "movabsq $0x7777777777777777, %r14\n\t"
        "movabsq $0x0888888888888888, %r15\n\t"
        "callq *%rcx\n\t"
        "addq $32, %rsp\n\t"
        "popq %rdx\n\t"
        "movq %rbx, 0(%rdx)\n\t"
        "movq %rbp, 8(%rdx)\n\t"
        "movq %rdi, 16(%rdx)\n\t"
        "movq %rsi, 24(%rdx)\n\t"
        "movq %r12, 32(%rdx)\n\t"
        "movq %r13, 40(%rdx)\n\t"
        "movq %r14, 48(%rdx)\n\t"
        "movq %r15, 56(%rdx)\n\t"
        "popq %r15\n\t"
        "popq %r14\n\t"
        "popq %r13\n\t"
        "popq %r12\n\t"
        "popq %rsi\n\t"
        "popq %rdi\n\t"
        "popq %rbp\n\t"
        "popq %rbx\n\t"
        "ret");
#else
    asm("pushq %rbx\n\t"
        "pushq %rbp\n\t"
        "pushq %r12\n\t"
        "pushq %r13\n\t"
        "pushq %r14\n\t"
        "pushq %r15\n\t"
        "pushq %rsi\n\t"
        "movabsq $0x1111111111111111, %rbx\n\t"
        "movabsq $0x2222222222222222, %rbp\n\t"
        "movabsq $0x5555555555555555, %r12\n\t"
        "movabsq $0x6666666666666666, %r13\n\t"
        "movabsq $0x7777777777777777, %r14\n\t"
        "movabsq $0x0888888888888888, %r15\n\t"
        "callq *%rdi\n\t"
        "popq %rsi\n\t"
        "movq %rbx, 0(%rsi)\n\t"
        "movq %rbp, 8(%rsi)\n\t"
        "movq %r12, 32(%rsi)\n\t"
        "movq %r13, 40(%rsi)\n\t"
        "movq %r14, 48(%rsi)\n\t"
        "movq %r15, 56(%rsi)\n\t"
        "popq %r15\n\t"
        "popq %r14\n\t"
        "popq %r13\n\t"
        "popq %r12\n\t"
        "popq %rbp\n\t"
        "popq %rbx\n\t"
        "ret");
#endif
}

TEST_P(AudioLoopConvention, KeepsTheCallersPreservedRegisters) {
    LogChain chain(20);
    const AudioLoop loop(chain.routines, chain.memories, GetParam().options);
    ASSERT_TRUE(loop.IsGenerated());
    std::uint64_t after[8] = {};
    CallWithMarkedRegisters(loop.Code().data(), after);
    EXPECT_EQ(chain.log.calls, chain.expected);
    EXPECT_EQ(after[0], 0x1111111111111111u);
    EXPECT_EQ(after[1], 0x2222222222222222u);
#ifdef _WIN32
    EXPECT_EQ(after[2], 0x3333333333333333u);
    EXPECT_EQ(after[3], 0x4444444444444444u);
#endif
    EXPECT_EQ(after[4], 0x5555555555555555u);
    EXPECT_EQ(after[5], 0x6666666666666666u);
    EXPECT_EQ(after[6], 0x7777777777777777u);
    EXPECT_EQ(after[7], 0x0888888888888888u);
}

INSTANTIATE_TEST_SUITE_P(Forms, AudioLoopConvention, ::testing::Values(kGenerated, kGeneratedFar),
                         [](const auto& info) { return FormName(info.param); });

#endif // __x86_64__

// ---- Rebuild and swap while the old chain runs ----

void Count(TModuleMem* mem) {
    ++*reinterpret_cast<std::int64_t*>(mem);
}

TEST(AudioLoop, NewChainsAreGeneratedAndSwappedWhileTheOldOneRuns) {
    constexpr int kGenerations = 12;
    constexpr std::size_t kEntries = 300;
    std::vector<std::vector<std::int64_t>> counters(kGenerations, std::vector<std::int64_t>(kEntries, 0));
    std::vector<AudioRoutine> routines(kEntries, &Count);
    auto make = [&](int generation) {
        std::vector<TModuleMem*> memories;
        for (std::int64_t& counter : counters[generation])
            memories.push_back(reinterpret_cast<TModuleMem*>(&counter));
        return std::make_unique<AudioLoop>(routines, memories);
    };

    std::unique_ptr<AudioLoop> current = make(0);
    std::atomic<const AudioLoop*> published{current.get()};
    std::atomic<const AudioLoop*> lastRun{nullptr};
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load(std::memory_order_acquire)) {
            const AudioLoop* loop = published.load(std::memory_order_acquire);
            loop->Run();
            lastRun.store(loop, std::memory_order_release);
        }
    });

    while (lastRun.load(std::memory_order_acquire) != current.get())
        std::this_thread::yield();

    auto allEqual = [](const std::vector<std::int64_t>& c) {
        return std::all_of(c.begin(), c.end(), [&](std::int64_t v) { return v == c.front(); });
    };
    for (int generation = 1; generation < kGenerations; ++generation) {
        std::unique_ptr<AudioLoop> next = make(generation); // generated while the old chain runs
        published.store(next.get(), std::memory_order_release);
        while (lastRun.load(std::memory_order_acquire) != next.get())
            std::this_thread::yield();
        current.reset(); // the audio thread no longer runs it
        current = std::move(next);
        const std::vector<std::int64_t>& old = counters[generation - 1];
        EXPECT_GT(old.front(), 0) << "generation " << generation - 1;
        EXPECT_TRUE(allEqual(old)) << "generation " << generation - 1 << " ran partly";
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_GT(counters.back().front(), 0);
    EXPECT_TRUE(allEqual(counters.back()));
}

// ---- Kernel trimming ----

// A 32-bit kernel laid out with patch markers: compiled prologue, argument save, start marker with
// its NOP slot, and (in the first case) the jump over the end marker and the end marker itself.
const std::uint8_t kMarkedKernel[] = {
    0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x18,                               // push ebp; mov ebp, esp; sub esp, 24
    0x8B, 0xF1,                                                       // mov esi, ecx
    0xEB, 0x0C, 0x55, 0x8B, 0xEC, 0x81, 0xEC, 0x00, 0x03, 0x00, 0x00, // start marker
    0x90, 0x90, 0x90,                                                 // slot for the argument save
    0x90, 0x90,                                                       // body
    0xEB, 0x14, 0x8B, 0xE5, 0x5D, 0xC3,                               // jmp over; end marker
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
};
// The same without an end marker: a patcher that searched for it without bound would run off.
const std::uint8_t kKernelWithoutEndMarker[] = {
    0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x18, 0x8B, 0xF1, 0xEB, 0x0C, 0x55,
    0x8B, 0xEC, 0x81, 0xEC, 0x00, 0x03, 0x00, 0x00, 0x90, 0x90, 0x90,
};

TEST(GetAndModifyAudioFunktion, UsesEveryKernelAsItIsAndWritesNoCode) {
    // The marked bytes lie in read-only data: writing them would fault.
    for (const std::span<const std::uint8_t> image :
         {std::span<const std::uint8_t>(kMarkedKernel),
          std::span<const std::uint8_t>(kKernelWithoutEndMarker)}) {
        const std::vector<std::uint8_t> before(image.begin(), image.end());
        const auto kernel = reinterpret_cast<AudioRoutine>(const_cast<std::uint8_t*>(image.data()));
        EXPECT_EQ(GetAndModifyAudioFunktion(kernel), kernel);
        EXPECT_EQ(GetAndModifyAudioFunktion(GetAndModifyAudioFunktion(kernel)), kernel);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), image.begin()));
    }

    // A compiled routine keeps its entry and runs in a chain as it is.
    LogChain chain(4);
    for (AudioRoutine& routine : chain.routines)
        routine = GetAndModifyAudioFunktion(routine);
    const AudioLoop loop(chain.routines, chain.memories);
    loop.Run();
    EXPECT_EQ(chain.log.calls, chain.expected);
}

} // namespace
