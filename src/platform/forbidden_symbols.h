// The system calls only the platform layer makes. Every engine source
// outside src/platform/ gets this header ahead of its own text (the build
// passes it with -include); it first includes the standard headers that
// declare these names, then turns each into a name that does not compile,
// so a use outside the platform layer is a compile error saying what to
// use instead. Threads are started through platform::Sync only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <shared_mutex>
#include <stop_token>
#include <thread>

#define getenv(...) use_platform_layer_not_getenv
#define secure_getenv(...) use_platform_layer_not_secure_getenv
#define system(...) use_platform_Process_not_system
#define popen(...) use_platform_Process_not_popen
#define pclose(...) use_platform_Process_not_pclose
#define fork(...) use_platform_Process_not_fork
#define vfork(...) use_platform_Process_not_vfork
#define execl(...) use_platform_Process_not_execl
#define execle(...) use_platform_Process_not_execle
#define execlp(...) use_platform_Process_not_execlp
#define execv(...) use_platform_Process_not_execv
#define execve(...) use_platform_Process_not_execve
#define execvp(...) use_platform_Process_not_execvp
#define execvpe(...) use_platform_Process_not_execvpe
#define thread use_platform_Sync_not_std_thread
#define jthread use_platform_Sync_not_std_jthread
#define async(...) use_platform_Sync_not_std_async
