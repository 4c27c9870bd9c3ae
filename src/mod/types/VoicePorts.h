// Port records of the voice tools, named by type. The rows of the type table point at them.
#pragma once

#include "TypePorts.h"

namespace type_ports {

// 450 To Voice, 451 From Voice: "V" is the voice number.
constexpr TInPortData kInToVoiceRecords[] = {In("V", kMonoAudio, 0), In("In", kMonoEvent, 207)};
constexpr TOutPortData kOutToVoiceRecords[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kInFromVoiceRecords[] = {In("V", kMonoAudio, 0), In("In", kPolyEvent, 225)};
constexpr TOutPortData kOutFromVoiceRecords[] = {Out("Out", kMonoEvent)};
constexpr TInPortTable kInToVoice = Ports(kInToVoiceRecords);
constexpr TOutPortTable kOutToVoice = Ports(kOutToVoiceRecords);
constexpr TInPortTable kInFromVoice = Ports(kInFromVoiceRecords);
constexpr TOutPortTable kOutFromVoice = Ports(kOutFromVoiceRecords);

// 442 Audio Voice Combiner: a polyphonic input, a monophonic output.
constexpr TInPortData kInAudioVoiceCombinerRecords[] = {In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutAudioVoiceCombinerRecords[] = {Out("Out", kMonoAudio)};
constexpr TInPortTable kInAudioVoiceCombiner = Ports(kInAudioVoiceCombinerRecords);
constexpr TOutPortTable kOutAudioVoiceCombiner = Ports(kOutAudioVoiceCombinerRecords);

// 520 Voice Spreader.
constexpr TInPortData kInVoiceSpreaderRecords[] = {In("", kMonoEvent, 231)};
constexpr TOutPortData kOutVoiceSpreaderRecords[] = {Out("", kPolyEvent)};
constexpr TInPortTable kInVoiceSpreader = Ports(kInVoiceSpreaderRecords);
constexpr TOutPortTable kOutVoiceSpreader = Ports(kOutVoiceSpreaderRecords);

} // namespace type_ports
