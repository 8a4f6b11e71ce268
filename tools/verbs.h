// The verb families of vantor-tool; each returns the process exit status.
#pragma once

namespace vantor::tools {

int runQrc(int argc, char** argv);  // argv[0] is "qrc"
int runScn(int argc, char** argv);  // argv[0] is "scn"
int runPic(int argc, char** argv);  // argv[0] is "pic"
int runText(int argc, char** argv);  // argv[0] is "text"
int runSave(int argc, char** argv);  // argv[0] is "save"
int runExplore(int argc, char** argv);  // argv[0] is "explore"

}  // namespace vantor::tools
