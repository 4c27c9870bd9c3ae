// ChainedList: the Akai library's list of owned records (drives, partitions, volumes, files,
// keygroups). A head node embedded in the owner and a chain of heap nodes; the chain always ends
// with a node that holds no record. Records are appended at the end and addressed by index from 0;
// a walk past the end, or onto a node without a record, raises ChainedListExeption.
#pragma once

#include <cstdint>
#include <memory>

struct ChainedListExeption {
    int32_t code = 0;
    int32_t detail = 0;
};

// The details of the list's error (code 1).
constexpr int32_t kChainedListPastEnd = 55;
constexpr int32_t kChainedListEmptyNode = 57;

template <typename T> class ChainedList {
public:
    ChainedList() = default;
    ChainedList(const ChainedList&) = delete;
    ChainedList& operator=(const ChainedList&) = delete;
    ~ChainedList() { Clear(); }

    // Takes ownership of the record and puts it at the end.
    void Append(std::unique_ptr<T> record) {
        Node* node = &head_;
        while (node->next != nullptr) {
            node = node->next;
        }
        node->next = new Node;
        node->record = record.release();
    }

    // The number of nodes that hold a record.
    int Count() const {
        int n = 0;
        for (const Node* node = &head_; node != nullptr; node = node->next) {
            if (node->record != nullptr) {
                ++n;
            }
        }
        return n;
    }

    bool IsEmpty() const { return head_.record == nullptr; }

    // Element k: k next-pointers from the head.
    T& At(int k) const {
        const Node* node = &head_;
        for (int i = 0; i < k; ++i) {
            node = node->next;
            if (node == nullptr) {
                throw ChainedListExeption{1, kChainedListPastEnd};
            }
        }
        if (k < 0 || node->record == nullptr) {
            throw ChainedListExeption{1, kChainedListEmptyNode};
        }
        return *node->record;
    }

    // Calls f(record) for each record in order; stops when f answers false.
    template <typename F> void ForEach(F&& f) const {
        for (const Node* node = &head_; node != nullptr && node->record != nullptr; node = node->next) {
            if (!f(*node->record)) {
                return;
            }
        }
    }

    // Deletes every node and record.
    void Clear() {
        delete head_.record;
        head_.record = nullptr;
        Node* node = head_.next;
        head_.next = nullptr;
        while (node != nullptr) {
            Node* next = node->next;
            delete node->record;
            delete node;
            node = next;
        }
    }

private:
    struct Node {
        T* record = nullptr;
        Node* next = nullptr;
    };
    Node head_;
};
