/* Samba's generated MS-SCMR marshalling, behind plain C structures. */
#include "rpc/shim/svcctl.h"

#include <stdlib.h>
#include <string.h>

#include <talloc.h>
#include <ndr.h>
#include <gen_ndr/svcctl.h>
#include <gen_ndr/ndr_svcctl.h>

/* Exported by libndr-standard. */
extern const struct ndr_interface_table ndr_table_svcctl;

/* Passed for the service type and error control in ChangeServiceConfigW, so that only start_type
   is changed on the server. */
#define SERVICE_NO_CHANGE 0xFFFFFFFFu
/* The status that encode and decode return for any push, pull or handle conversion that fails. */
#define BAD_STUB_DATA 0xC0020042u /* NT_STATUS_RPC_BAD_STUB_DATA */
#define NO_MEMORY 0xC0000017u
#define INVALID_PARAMETER 0xC000000Du

/* The generated argument structures of the eight supported calls share one block of storage. That
   block is handed to the table's push or pull routine for whichever opnum is in use, and the
   memset before each use zeroes every member's fields at once. */
union svcctl_args {
    struct svcctl_CloseServiceHandle close;
    struct svcctl_ControlService control;
    struct svcctl_QueryServiceStatus query_status;
    struct svcctl_ChangeServiceConfigW change_config;
    struct svcctl_OpenSCManagerW open_manager;
    struct svcctl_OpenServiceW open_service;
    struct svcctl_QueryServiceConfigW query_config;
    struct svcctl_StartServiceW start;
};

/* Turns the caller's 20 handle bytes into a policy_handle allocated under mem, using Samba's own
   NDR pull. Returns NULL if the allocation or the pull fails. Everything it allocates is freed
   with mem. */
static struct policy_handle* in_handle(TALLOC_CTX* mem, const shim_svcctl_call* call)
{
    struct policy_handle* handle = talloc_zero(mem, struct policy_handle);
    if (handle != NULL) {
        /* The wire form: u32 attributes, then the GUID in its NDR form. */
        DATA_BLOB blob = data_blob_const(call->handle, sizeof call->handle);
        struct ndr_pull* pull = ndr_pull_init_blob(&blob, mem);
        if (pull == NULL || ndr_pull_policy_handle(pull, NDR_SCALARS | NDR_BUFFERS, handle) != NDR_ERR_SUCCESS) {
            return NULL;
        }
    }
    return handle;
}

/* Does the reverse of in_handle: pushes handle through NDR and copies exactly 20 bytes out.
   Returns -1, leaving bytes untouched, if the push fails or yields any other length. */
static int out_handle(TALLOC_CTX* mem, const struct policy_handle* handle, uint8_t bytes[20])
{
    struct ndr_push* push = ndr_push_init_ctx(mem);
    if (push == NULL || ndr_push_policy_handle(push, NDR_SCALARS | NDR_BUFFERS, handle) != NDR_ERR_SUCCESS) {
        return -1;
    }
    DATA_BLOB blob = ndr_push_blob(push);
    if (blob.length != 20) {
        return -1;
    }
    memcpy(bytes, blob.data, 20);
    return 0;
}

/* Gates every lookup in ndr_table_svcctl.calls, so only these eight opnums ever index the table. */
static int known(uint16_t opnum)
{
    switch (opnum) {
    case SHIM_SVCCTL_CLOSE_SERVICE_HANDLE:
    case SHIM_SVCCTL_CONTROL_SERVICE:
    case SHIM_SVCCTL_QUERY_SERVICE_STATUS:
    case SHIM_SVCCTL_CHANGE_SERVICE_CONFIG_W:
    case SHIM_SVCCTL_OPEN_SC_MANAGER_W:
    case SHIM_SVCCTL_OPEN_SERVICE_W:
    case SHIM_SVCCTL_QUERY_SERVICE_CONFIG_W:
    case SHIM_SVCCTL_START_SERVICE_W:
        return 1;
    }
    return 0;
}

/* Checks the opnum, converts the caller's handle and fills the matching union member. It pushes
   the NDR_IN half and copies the result out of talloc memory into a malloc buffer. On every
   failure *stub stays NULL and *length stays 0. */
uint32_t shim_svcctl_encode(uint16_t opnum, const shim_svcctl_call* call, uint8_t** stub, size_t* length)
{
    TALLOC_CTX* mem;
    union svcctl_args args;
    struct policy_handle* handle = NULL;
    struct ndr_push* push;
    DATA_BLOB blob;
    uint32_t status = 0;

    *stub = NULL;
    *length = 0;
    if (!known(opnum)) {
        return INVALID_PARAMETER;
    }
    mem = talloc_new(NULL);
    if (mem == NULL) {
        return NO_MEMORY;
    }
    memset(&args, 0, sizeof args);
    /* OpenSCManagerW is the only call here without an input handle. For example, opnum 16 must
       first decode call->handle, or encoding stops with BAD_STUB_DATA. */
    if (opnum != SHIM_SVCCTL_OPEN_SC_MANAGER_W && (handle = in_handle(mem, call)) == NULL) {
        status = BAD_STUB_DATA;
        goto done;
    }
    switch (opnum) {
    case SHIM_SVCCTL_CLOSE_SERVICE_HANDLE:
        args.close.in.handle = handle;
        break;
    case SHIM_SVCCTL_CONTROL_SERVICE:
        args.control.in.handle = handle;
        args.control.in.control = (enum SERVICE_CONTROL)call->control;
        break;
    case SHIM_SVCCTL_QUERY_SERVICE_STATUS:
        args.query_status.in.handle = handle;
        break;
    case SHIM_SVCCTL_CHANGE_SERVICE_CONFIG_W:
        args.change_config.in.handle = handle;
        args.change_config.in.type = SERVICE_NO_CHANGE;
        args.change_config.in.start_type = (enum svcctl_StartType)call->start_type;
        args.change_config.in.error_control = (enum svcctl_ErrorControl)SERVICE_NO_CHANGE;
        break;
    case SHIM_SVCCTL_OPEN_SC_MANAGER_W:
        args.open_manager.in.MachineName = call->name;
        args.open_manager.in.DatabaseName = NULL;
        args.open_manager.in.access_mask = call->access;
        break;
    case SHIM_SVCCTL_OPEN_SERVICE_W:
        args.open_service.in.scmanager_handle = handle;
        /* A NULL name becomes the empty string, so the push always has a service name to write. */
        args.open_service.in.ServiceName = call->name != NULL ? call->name : "";
        args.open_service.in.access_mask = call->access;
        break;
    case SHIM_SVCCTL_QUERY_SERVICE_CONFIG_W:
        args.query_config.in.handle = handle;
        args.query_config.in.offered = call->offered;
        break;
    case SHIM_SVCCTL_START_SERVICE_W:
        args.start.in.handle = handle;
        break;
    }
    push = ndr_push_init_ctx(mem);
    /* The generated table's calls array is indexed by opnum, and known() has already limited opnum
       to the eight cases filled above. */
    if (push == NULL || ndr_table_svcctl.calls[opnum].ndr_push(push, NDR_IN, &args) != NDR_ERR_SUCCESS) {
        status = BAD_STUB_DATA;
        goto done;
    }
    /* At least one byte is allocated, so a zero-length stub still returns a non-NULL pointer that
       can be told apart from allocation failure. */
    blob = ndr_push_blob(push);
    *stub = malloc(blob.length > 0 ? blob.length : 1);
    if (*stub == NULL) {
        status = NO_MEMORY;
        goto done;
    }
    memcpy(*stub, blob.data, blob.length);
    *length = blob.length;
done:
    /* Freeing mem releases the handle, the push state and its buffer. The malloc'd *stub is
       separate and survives. */
    talloc_free(mem);
    return status;
}

/* Pulls the NDR_OUT half of the reply into the union and copies only that opnum's result fields
   into call. Fields of other opnums are left as they were. */
uint32_t shim_svcctl_decode(uint16_t opnum, const uint8_t* stub, size_t length, shim_svcctl_call* call)
{
    TALLOC_CTX* mem;
    union svcctl_args args;
    struct ndr_pull* pull;
    DATA_BLOB blob = data_blob_const(stub, length);
    uint32_t status = 0;

    if (!known(opnum)) {
        return INVALID_PARAMETER;
    }
    mem = talloc_new(NULL);
    if (mem == NULL) {
        return NO_MEMORY;
    }
    memset(&args, 0, sizeof args);
    pull = ndr_pull_init_blob(&blob, mem);
    if (pull == NULL) {
        status = NO_MEMORY;
        goto done;
    }
    /* The [ref] outputs are allocated by the pull. */
    pull->flags |= LIBNDR_FLAG_REF_ALLOC;
    if (ndr_table_svcctl.calls[opnum].ndr_pull(pull, NDR_OUT, &args) != NDR_ERR_SUCCESS
        || pull->offset != pull->data_size) {
        status = BAD_STUB_DATA;
        goto done;
    }
    switch (opnum) {
    case SHIM_SVCCTL_CLOSE_SERVICE_HANDLE:
        call->result = W_ERROR_V(args.close.out.result);
        break;
    case SHIM_SVCCTL_CONTROL_SERVICE:
        /* service_status was allocated by the pull because of LIBNDR_FLAG_REF_ALLOC, so it can be
           dereferenced here. */
        call->state = args.control.out.service_status->state;
        call->result = W_ERROR_V(args.control.out.result);
        break;
    case SHIM_SVCCTL_QUERY_SERVICE_STATUS:
        call->state = args.query_status.out.service_status->state;
        call->result = W_ERROR_V(args.query_status.out.result);
        break;
    case SHIM_SVCCTL_CHANGE_SERVICE_CONFIG_W:
        call->result = W_ERROR_V(args.change_config.out.result);
        break;
    case SHIM_SVCCTL_OPEN_SC_MANAGER_W:
        /* After a handle conversion failure, result is still copied but the call returns
           BAD_STUB_DATA, so callers must check the returned status before trusting out_handle. */
        if (out_handle(mem, args.open_manager.out.handle, call->out_handle) != 0) {
            status = BAD_STUB_DATA;
        }
        call->result = W_ERROR_V(args.open_manager.out.result);
        break;
    case SHIM_SVCCTL_OPEN_SERVICE_W:
        if (out_handle(mem, args.open_service.out.handle, call->out_handle) != 0) {
            status = BAD_STUB_DATA;
        }
        call->result = W_ERROR_V(args.open_service.out.result);
        break;
    case SHIM_SVCCTL_QUERY_SERVICE_CONFIG_W:
        call->config_start_type = args.query_config.out.query->start_type;
        call->needed = *args.query_config.out.needed;
        call->result = W_ERROR_V(args.query_config.out.result);
        break;
    case SHIM_SVCCTL_START_SERVICE_W:
        call->result = W_ERROR_V(args.start.out.result);
        break;
    }
done:
    talloc_free(mem);
    return status;
}
