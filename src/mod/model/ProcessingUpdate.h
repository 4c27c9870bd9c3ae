// The processing update of a structure after a change, in the order the audio controller runs it
// (between two blocks while the UI thread waits, or on the UI thread while audio is stopped):
// signal kinds, activity, the Voice Spreaders, rebuilt voice memory, input resolution, the queued
// structure changes (hand-over of rebuilt memories, activity into the process lists, input
// connections), the removal of unused Voice Spreaders, and the processing order.
#pragma once

class TProcessList;
class TSModul;

// Runs the update on the ensemble's top structure; with a process list, its order is renewed last.
// Answers 0 when another module owns the ensemble's update (nothing is done), else 1.
int RunProcessingUpdate(TSModul& top, TProcessList* list);
