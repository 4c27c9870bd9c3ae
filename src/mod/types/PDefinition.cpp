/*
 * Builds the input and output port definitions, which keep only the address of a port record and
 * refuse null, because the kind and event id getters follow that pointer unchecked.
 */
#include "PDefinition.h"

#include <stdexcept>

IPDefinition::IPDefinition(const TInPortData* record, bool variable, bool followsModule)
    : PDefinition(variable, followsModule), mpRecord(record) {
    if (record == nullptr) throw std::invalid_argument("input port definition without a port record");
}

OPDefinition::OPDefinition(const TOutPortData* record, bool variable, bool followsModule)
    : PDefinition(variable, followsModule), mpRecord(record) {
    if (record == nullptr) throw std::invalid_argument("output port definition without a port record");
}
