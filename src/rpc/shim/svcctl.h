/* The service control calls (MS-SCMR) the program needs, marshalled by Samba's own NDR
 * code: no stubs of ours for this interface. Plain data in and out, so C++ can use it.
 * Not thread-safe (Samba's string conversion keeps global state): call it on the one
 * thread that runs the shim. */
#ifndef TOLLMERE_RPC_SHIM_SVCCTL_H
#define TOLLMERE_RPC_SHIM_SVCCTL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum shim_svcctl_opnum {
    SHIM_SVCCTL_CLOSE_SERVICE_HANDLE = 0,
    SHIM_SVCCTL_CONTROL_SERVICE = 1,
    SHIM_SVCCTL_QUERY_SERVICE_STATUS = 6,
    SHIM_SVCCTL_CHANGE_SERVICE_CONFIG_W = 11,
    SHIM_SVCCTL_OPEN_SC_MANAGER_W = 15,
    SHIM_SVCCTL_OPEN_SERVICE_W = 16,
    SHIM_SVCCTL_QUERY_SERVICE_CONFIG_W = 17,
    SHIM_SVCCTL_START_SERVICE_W = 19
};

/* One call's arguments and results; each call reads and fills only its own. */
typedef struct shim_svcctl_call {
    uint8_t handle[20];         /* in: the manager's or the service's handle */
    const char* name;           /* in: OpenSCManagerW's machine (NULL: none), OpenServiceW's service; UTF-8 */
    uint32_t access;            /* in: OpenSCManagerW, OpenServiceW */
    uint32_t control;           /* in: ControlService */
    uint32_t start_type;        /* in: ChangeServiceConfigW (everything else unchanged) */
    uint32_t offered;           /* in: QueryServiceConfigW's buffer size */
    uint8_t out_handle[20];     /* out: OpenSCManagerW, OpenServiceW */
    uint32_t state;             /* out: QueryServiceStatus, ControlService */
    uint32_t config_start_type; /* out: QueryServiceConfigW */
    uint32_t needed;            /* out: QueryServiceConfigW */
    uint32_t result;            /* out: the server's WERROR */
} shim_svcctl_call;

/* The request stub of `opnum` in *stub (malloc'd, *length bytes; free() it). 0, or the
 * NTSTATUS why it could not be built. */
uint32_t shim_svcctl_encode(uint16_t opnum, const shim_svcctl_call* call, uint8_t** stub, size_t* length);
/* Reads the response stub of `opnum` into call's results. 0, or NT_STATUS_RPC_BAD_STUB_DATA. */
uint32_t shim_svcctl_decode(uint16_t opnum, const uint8_t* stub, size_t length, shim_svcctl_call* call);

#ifdef __cplusplus
}
#endif

#endif
