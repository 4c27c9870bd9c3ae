// A chained hash table from a zero-terminated name to a pointer value. Names are string constants
// of the caller and are not copied; the values belong to the table's owner.
#pragma once

#include <cstdint>

namespace QX::KSA {

using HashFunction = std::uint32_t (*)(const char* name);
using HashEqual = bool (*)(const char* a, const char* b);

struct HashNode {
    HashNode* next;
    const char* name;
    void* value;
};

struct HashTable {
    HashNode** buckets;
    std::uint32_t bucketCount; // a power of two
    std::uint32_t entryCount;
    std::uint32_t mask;
    std::uint32_t iterationBucket;
    HashFunction hash;
    HashEqual equal;
};

// Bytes taken as signed 8-bit values, shifted left by their position modulo 4, combined by
// exclusive or.
std::uint32_t hashString(const char* name);
bool hashStringEqual(const char* a, const char* b);

HashTable* hashCreate(std::uint32_t bucketCount, HashFunction hash, HashEqual equal);
// Puts the entry in front of its bucket; at 75 % load the table doubles and *table points to the
// new one.
void hashInsert(HashTable*& table, const char* name, void* value);
void* hashFind(const HashTable* table, const char* name);
// Iteration: null gives the first node, a node the one after it; null at the end.
HashNode* hashNext(HashTable* table, HashNode* node);
void hashRemove(HashTable* table, const char* name);
void hashDestroy(HashTable* table);

} // namespace QX::KSA
