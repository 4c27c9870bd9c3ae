/*
 * Builds one object per built-in definition and files its address in a table indexed by type id,
 * so that a lookup needs no search. The objects live together in one BuiltIn that the registry
 * owns, and the table merely points into it. The constructor passes them one by one to Enter,
 * which refuses a second definition for a type. Get then hands out one shared registry as const,
 * so callers can look definitions up but not add any.
 */
#include "ModuleDefinitionRegistry.h"

#include "DelayDefinitions.h"
#include "MixerDefinitions.h"
#include "ModuleDefinitionTemplates.h"
#include "RoutingDefinitions.h"

#include <stdexcept>
#include <string>

// The definitions that the registry builds, one object each, in the order they are entered.
struct ModuleDefinitionRegistry::BuiltIn {
    MODDEFS::InvertDef invert;
    MODDEFS::ReciprocalDef reciprocal;
    MODDEFS::ExponFDef exponF;
    MODDEFS::ExponADef exponA;
    MODDEFS::LogADef logA;
    MODDEFS::LogFDef logF;
    MODDEFS::RectifyDef rectify;
    MODDEFS::RectifySignDef rectifySign;
    MODDEFS::SquareRootDef squareRoot;
    MODDEFS::DivSquareDef divSquare;
    MODDEFS::SineDef sine;
    MODDEFS::SineCosineDef sineCosine;
    MODDEFS::ArcSinDef arcSin;
    MODDEFS::ArcCosDef arcCos;
    MODDEFS::ArcTanDef arcTan;
    MODDEFS::VsDef voiceSpreader;
    MODDEFS::DivideDef divide;
    MODDEFS::SubtractDef subtract;
    MODDEFS::MultaddDef multadd;
    MODDEFS::ModuloDef modulo;
    MODDEFS::CompareDef compare;
    MODDEFS::CompareEqualDef compareEqual;
    MODDEFS::PowerDef power;
    MODDEFS::AdderDef adder;
    MODDEFS::MultDef mult;
    MODDEFS::MergeDef merge;
    MODDEFS::InTerminalDef inTerminal;
    MODDEFS::OutTerminalDef outTerminal;
    MODDEFS::SendTerminalDef sendTerminal;
    MODDEFS::ReceiveTerminalDef receiveTerminal;
    MODDEFS::ToVoiceDef toVoice;
    MODDEFS::FromVoiceDef fromVoice;
    MODDEFS::MacroDefDef macro;
    MODDEFS::InstrumentDef instrument;
    MODDEFS::OscSendDef oscSend;
    MODDEFS::OscReceiveDef oscReceive;
    MODDEFS::QuantizeDef quantize;
    MODDEFS::SnapValDef snapValue;
    MODDEFS::SwitchDef switchDef;
    MODDEFS::MixerDef mixer;
    MODDEFS::StereoMixerDef stereoMixer;
    MODDEFS::GIOPTestDef giopTest;
    MODDEFS::AudioStereoPanDef stereoPan;
    MODDEFS::AudioXFadeDef crossfade;
    MODDEFS::RelayManyOneDef selector;
    MODDEFS::RelayOneManyDef distributor;
    MODDEFS::RouterManyOneDef routerManyOne;
    MODDEFS::RouterOneManyDef routerOneMany;
    MODDEFS::Relay21Def relay;
    MODDEFS::Router21Def router;
    MODDEFS::DelayDef singleDelay;
    MODDEFS::DelayAllPassDef diffuserDelay;
    MODDEFS::IterationDef iteration;

    // Calls enter once per definition, in array order. A new member must be listed here as well as
    // declared above: one that is only declared is built but never entered, and GetDefinition
    // answers null for its type.
    template <class Enter> void EnterAll(Enter enter) const {
        const ModuleDefinition* all[] = {
            &invert,    &reciprocal,  &exponF,      &exponA,        &logA,          &logF,
            &rectify,   &rectifySign, &squareRoot,  &divSquare,     &sine,          &sineCosine,
            &arcSin,    &arcCos,      &arcTan,      &voiceSpreader, &divide,        &subtract,
            &multadd,   &modulo,      &compare,     &compareEqual,  &power,         &adder,
            &mult,      &merge,       &inTerminal,  &outTerminal,   &sendTerminal,  &receiveTerminal,
            &toVoice,   &fromVoice,   &macro,       &instrument,    &oscSend,       &oscReceive,
            &quantize,  &snapValue,   &switchDef,   &mixer,         &stereoMixer,   &giopTest,
            &stereoPan, &crossfade,   &selector,    &distributor,   &routerManyOne, &routerOneMany,
            &relay,     &router,      &singleDelay, &diffuserDelay, &iteration};
        for (const ModuleDefinition* definition : all)
            enter(*definition);
    }
};

// The table is already all null when this body runs, because members are initialised first; Enter
// relies on that to tell a free slot from a taken one.
ModuleDefinitionRegistry::ModuleDefinitionRegistry() : mpBuiltIn(std::make_unique<BuiltIn>()) {
    mpBuiltIn->EnterAll([this](const ModuleDefinition& definition) { Enter(definition); });
}

// Leaves mpBuiltIn null and the table empty; the derived class enters definitions that it keeps
// alive itself.
ModuleDefinitionRegistry::ModuleDefinitionRegistry(Empty) {}

// Defaulted here because destroying the unique_ptr needs the complete BuiltIn.
ModuleDefinitionRegistry::~ModuleDefinitionRegistry() = default;

const ModuleDefinition* ModuleDefinitionRegistry::GetDefinition(int typeId) const {
    // Tested before the subtraction, which could overflow for an id near INT_MIN.
    if (typeId < kFirstTypeId || typeId > kLastTypeId) return nullptr;
    return mTable[static_cast<std::size_t>(typeId - kFirstTypeId)];
}

void ModuleDefinitionRegistry::Enter(const ModuleDefinition& definition) {
    const int id = definition.GetTypeId();
    if (id < kFirstTypeId || id > kLastTypeId)
        throw std::logic_error("no module definition can be entered for type " + std::to_string(id));
    // A reference to the table entry, so the assignment below fills the table. With a first id of
    // 4, type 110 lands in entry 106.
    const ModuleDefinition*& slot = mTable[static_cast<std::size_t>(id - kFirstTypeId)];
    // Both refusals come before the write, so a throw leaves the earlier entry in place.
    if (slot != nullptr)
        throw std::logic_error("type " + std::to_string(id) + " has a module definition already");
    slot = &definition;
}

const ModuleDefinitionRegistry& ModuleDefinitionRegistry::Get() {
    // Built on first use rather than among the static initialisers, so that it never depends on
    // their order.
    static const ModuleDefinitionRegistry registry;
    // Initialisation of a local static is thread-safe, so concurrent first calls still build one
    // registry.
    return registry;
}
