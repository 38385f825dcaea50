#pragma once

// The path search as the region commands run it: its messages go to the script log.

#include "engine/script/regions/path_finding.h"

class ScriptMachine;
struct ScriptProcess;

PathFinder PathFinderFor(ScriptMachine& machine);
// 174: find_nearest.
int FindNearestCommand(ScriptMachine& machine, ScriptProcess& process);
