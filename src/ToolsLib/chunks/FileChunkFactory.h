// The chunk classes of the tags that files hold: one table (FileChunkFactory.cpp) that the chunk
// reader consults for every tag it reads.
#pragma once

class IAudioAnalysis;
class TFileChunk;

// The chunk that carries an analysis (not owned) in a file written from an audio file object
// ("Anal"); null for no analysis.
TFileChunk* CreateAnalysisChunk(IAudioAnalysis* analysis);
