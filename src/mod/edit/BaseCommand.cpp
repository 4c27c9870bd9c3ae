/*
 * Gives every command a placeholder name at birth and rebuilds both error texts at each renaming,
 * so the three strings stay in step.
 */
#include "BaseCommand.h"

BaseCommand::BaseCommand() {
    SetName("undefined Command");
}

BaseCommand::~BaseCommand() = default;

void BaseCommand::SetName(const std::string& name) {
    mName = name;
    mDoErrorText = "Could not do : " + name;
    mUndoErrorText = "Could not undo : " + name;
}

BeginGroupCommand::BeginGroupCommand(const std::string& groupName) {
    SetName(groupName);
}

EndGroupCommand::EndGroupCommand(const std::string& groupName) {
    SetName(groupName);
}
