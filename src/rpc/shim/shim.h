/* Our small C interface over Samba's DCE/RPC client library. Samba's headers
 * do not compile as C++, so they are included by shim.c alone.
 *
 * Everything here runs on one thread, the one that calls shim_loop_once():
 * Samba's client code keeps global state and is not thread-safe. Callbacks are
 * invoked from inside shim_loop_once(). */
#ifndef TOLLMERE_RPC_SHIM_H
#define TOLLMERE_RPC_SHIM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct shim_loop shim_loop;
typedef struct shim_pipe shim_pipe;
typedef struct shim_connect shim_connect;

enum shim_interface {
    SHIM_IFACE_WINREG = 0,
    SHIM_IFACE_INITSHUTDOWN = 1,
    SHIM_IFACE_SRVSVC = 2,
    SHIM_IFACE_SVCCTL = 3
};

typedef struct shim_connect_params {
    const char* host; /* already checked by the caller */
    enum shim_interface iface;
    const char* user; /* NULL or empty: the caller's own identity */
    const char* domain;
    const char* password;
    unsigned timeout_ms;      /* the connect's; 0: Samba's own (60 s) */
    unsigned call_timeout_ms; /* each call's; 0: Samba's own (60 s) */
    int require_signing;
    int seal_if_offered;
    int use_kerberos;    /* 0 off, 1 when available */
    const char* address; /* host's address, already resolved; NULL or empty:
                            Samba resolves host itself */
} shim_connect_params;

typedef void (*shim_wake_fn)(void* ctx);
/* pipe is NULL on failure; on success the callee owns it (shim_pipe_free). */
typedef void (*shim_connect_done_fn)(void* ctx, uint32_t ntstatus, shim_pipe* pipe);
/* out is valid only during the callback. */
typedef void (*shim_call_done_fn)(void* ctx, uint32_t ntstatus, const uint8_t* out, size_t out_len);

/* Creates the event loop and silences Samba's debug output. NULL on failure. */
shim_loop* shim_loop_new(void);
void shim_loop_free(shim_loop* loop);
/* Calls fn whenever fd becomes readable. 0 on success. */
int shim_loop_watch(shim_loop* loop, int fd, shim_wake_fn fn, void* ctx);
/* Runs one round of the loop: waits for and handles at least one event. */
int shim_loop_once(shim_loop* loop);

/* Starts connecting SMB2/3 to \\host\IPC$, the interface's pipe, and binds.
 * done is called exactly once, from the loop, unless the request is freed
 * first: shim_connect_free() cancels a pending connect silently. The owner
 * frees the request after done (it may do so inside done). */
shim_connect*
shim_connect_send(shim_loop* loop, const shim_connect_params* params, shim_connect_done_fn done, void* ctx);
void shim_connect_free(shim_connect* request);

/* Sends one request stub; done gets the response stub. Calls cannot be
 * cancelled: a pipe must outlive its pending calls. Returns 0 when the call
 * was started (done will be called), else the NTSTATUS why it was not. */
uint32_t
shim_call_send(shim_pipe* pipe, uint16_t opnum, const uint8_t* in, size_t in_len, shim_call_done_fn done, void* ctx);
/* 1 when SMB3 encryption protects the pipe's traffic. */
int shim_pipe_encrypted(shim_pipe* pipe);
void shim_pipe_free(shim_pipe* pipe);

#ifdef __cplusplus
}
#endif

#endif
