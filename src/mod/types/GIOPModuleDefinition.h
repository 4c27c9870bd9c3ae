// GIOPModuleDefinition: a module definition with growing input and output blocks. On a growing
// side with F fixed ports and a block of B template ports, the module's ports are the F fixed
// ports followed by copies of the block: port F + k*B + j is template port j of block k, and each
// copy is one port group of the module. A side holds at most 40 ports; a side whose block is empty
// does not grow.
#pragma once

#include "ModuleDefinition.h"

class GIOPModuleDefinition : public ModuleDefinition {
public:
    // The most ports of a growing side.
    static constexpr int kMaxGrowingPorts = 40;
    // Kinds of the wire that CanAddInBlock and CanAddOutBlock are asked for.
    static constexpr int kAudioWire = 1;
    static constexpr int kEventWire = 2;

    // Empty blocks after the base parts; their first indexes are the fixed counts.
    explicit GIOPModuleDefinition(ModuleTypeId typeId);

    bool HasGrowingInputs() const override;
    bool HasGrowingOutputs() const override;
    // Fixed ports as in the base; a port past the fixed ones is template (i - F) mod B of its block.
    const IPDefinition& GetInPortDefinition(int index) const override;
    const OPDefinition& GetOutPortDefinition(int index) const override;
    // A block input's id is its template's event id plus its offset from the first block input:
    // block k's port j gets template id + k*B + j. A fixed input has its record's id.
    std::int32_t GetInPortEventId(int index) const override;

    // Sets the first index of each block to the number of fixed ports on its side; run again by
    // a derived definition after its last fixed port.
    virtual void FinishConstruction();
    // Whether one more block may be added for a wire of the kind (kAudioWire, kEventWire or 0)
    // that ends at (starts from) the module.
    virtual bool CanAddInBlock(const TSModul& module, int kind) const;
    virtual bool CanAddOutBlock(const TSModul& module, int kind) const;
    // False: one block number covers an input block and an output block, added and removed
    // together. True: the sides are counted and grown separately.
    virtual bool HasIndependentBlocks(const TSModul& module) const;
    virtual int MinInBlocks(const TSModul& module) const;
    virtual int MinOutBlocks(const TSModul& module) const;
    // The largest of the module's set number of port groups and the minimum of each growing side.
    virtual int MinBlocks(const TSModul& module) const;
    // (40 - F) / B for a growing side, 0 for one that does not grow.
    virtual int MaxInBlocks(const TSModul& module) const;
    virtual int MaxOutBlocks(const TSModul& module) const;
    // The smaller of the two sides' maximum (a side that does not grow allows 40).
    virtual int MaxBlockCount(const TSModul& module) const;
    // A growing side holds at most 40 ports, and its ports beyond the fixed ones are whole blocks;
    // where one block number covers both sides (not HasIndependentBlocks) and both sides grow, the
    // two sides hold the same number of blocks (checked when both counts are above 0). A count
    // that breaks this would make routines chosen by the port count address slots that the voice
    // memory does not have.
    bool AcceptsStoredPortCounts(const TSModul& module, int inputs, int outputs) const override;

    // Port-group usage: true when no input port of group k (ports F + k*B .. F + k*B + B - 1) has a
    // source, or when the input side has no block; likewise for the outputs and their wires.
    // IsBlockUnused: both sides of group k are free (the outputs are asked only when the inputs
    // are).
    bool IsInBlockUnconnected(const TSModul& module, int k) const;
    bool IsOutBlockUnconnected(const TSModul& module, int k) const;
    bool IsBlockUnused(const TSModul& module, int k) const;

    const IPBlockDefinition& GetInBlock() const { return mInBlock; }
    const OPBlockDefinition& GetOutBlock() const { return mOutBlock; }

    // The block count of a side with `ports` ports, `firstIndex` fixed ones and blocks of
    // `blockSize`: 0 without ports (or without a block), else (ports - 1 - F) / B + 1 with a
    // negative ports - 1 - F taken as 0.
    static int BlockCount(int ports, int firstIndex, int blockSize);
    // The blocks that fit on a side: (40 - F) / B, with 40 - F taken as 0 when F exceeds 40;
    // 0 without a block.
    static int MaxBlocks(int firstIndex, int blockSize);

protected:
    // Appends a template port made from record k of the type's data to a block.
    void AddInBlockPort(int k, bool variable, bool followsModule);
    void AddOutBlockPort(int k, bool variable, bool followsModule);

    IPBlockDefinition mInBlock;
    OPBlockDefinition mOutBlock;

private:
    // Whether both sides have room for one more block, counted together.
    bool HasRoomForJointBlock(const TSModul& module) const;
};
