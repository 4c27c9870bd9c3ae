/*
 * Keeps entries in chains hung from an array of buckets, picked by the low bits of the name's
 * hash. An insert may replace the whole table with one of twice the size, refilled by walking the
 * old one with hashNext. That walk keeps its position in the table itself, so a table supports one
 * walk at a time.
 */
#include "HashTable.h"

#include <cstring>

namespace QX::KSA {

std::uint32_t hashString(const char* name) {
    std::uint32_t sum = 0;
    if (!name) return 0;
    for (std::uint32_t i = 0; name[i] != 0; ++i) {
        // Sign extension matters from 0x80 up: 0xE4 becomes 0xFFFFFFE4 and flips high bits too.
        // "ab" gives 97 ^ (98 << 1) = 165.
        const std::int32_t byte = static_cast<std::int8_t>(name[i]);
        sum ^= static_cast<std::uint32_t>(byte) << (i % 4);
    }
    return sum;
}

bool hashStringEqual(const char* a, const char* b) {
    if (a == b) return true;
    return a && b && std::strcmp(a, b) == 0;
}

HashTable* hashCreate(std::uint32_t bucketCount, HashFunction hash, HashEqual equal) {
    auto* table = new HashTable{};
    // The parentheses null every bucket, which is what ends the chain walks.
    table->buckets = new HashNode*[bucketCount]();
    table->bucketCount = bucketCount;
    table->mask = bucketCount - 1;
    table->hash = hash;
    table->equal = equal;
    return table;
}

void hashInsert(HashTable*& table, const char* name, void* value) {
    const std::uint32_t bucket = table->hash(name) & table->mask;
    table->buckets[bucket] = new HashNode{table->buckets[bucket], name, value};
    ++table->entryCount;
    // With 16 buckets the limit is 12, so the twelfth entry doubles the table. Growing makes new
    // nodes and frees the old ones, so node pointers don't survive it.
    if (table->entryCount < 75 * table->bucketCount / 100) return;
    HashTable* grown = hashCreate(table->bucketCount * 2, table->hash, table->equal);
    for (HashNode* node = hashNext(table, nullptr); node; node = hashNext(table, node))
        hashInsert(grown, node->name, node->value);
    hashDestroy(table);
    table = grown;
}

void* hashFind(const HashTable* table, const char* name) {
    for (HashNode* node = table->buckets[table->hash(name) & table->mask]; node; node = node->next)
        if (table->equal(node->name, name)) return node->value;
    return nullptr;
}

HashNode* hashNext(HashTable* table, HashNode* node) {
    std::uint32_t bucket = 0;
    if (node) {
        // Reads the given node, so it must not have been removed since the last step.
        if (node->next) return node->next;
        bucket = table->iterationBucket + 1;
    }
    for (; bucket < table->bucketCount; ++bucket) {
        if (table->buckets[bucket]) {
            table->iterationBucket = bucket;
            return table->buckets[bucket];
        }
    }
    table->iterationBucket = table->bucketCount;
    return nullptr;
}

void hashRemove(HashTable* table, const char* name) {
    // link addresses the pointer leading to the node, so first and later nodes unlink alike.
    HashNode** link = &table->buckets[table->hash(name) & table->mask];
    for (; *link; link = &(*link)->next) {
        if (table->equal((*link)->name, name)) {
            HashNode* node = *link;
            *link = node->next;
            delete node;
            --table->entryCount;
            return;
        }
    }
}

void hashDestroy(HashTable* table) {
    if (!table) return;
    for (std::uint32_t b = 0; b < table->bucketCount; ++b) {
        while (HashNode* node = table->buckets[b]) {
            table->buckets[b] = node->next;
            delete node;
        }
    }
    delete[] table->buckets;
    delete table;
}

} // namespace QX::KSA
