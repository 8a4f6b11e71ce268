// Leak checking in the fuzz programs runs after each input, while the
// font library's configuration (loaded once, kept for the process) is
// alive. That library refers to parts of it by encoded offsets the leak
// checker cannot follow, so they look lost; they are freed at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
