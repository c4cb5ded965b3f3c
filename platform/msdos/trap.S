/*
 * The critical-error handler.  DOS calls it through int 24h with the device
 * error number in the low byte of DI and expects the answer in AL.  DS is
 * whatever DOS had, so the program's variables are reached through CS, which
 * in a .COM is the program's own segment.  Only AL may change.
 */
        .code16
        .section .text.panelset_dos_trap, "ax"
        .globl  panelset_dos_trap_handler
panelset_dos_trap_handler:
        pushw   %dx
        movw    %di, %dx
        movb    %dl, %cs:panelset_dos_pending_error
        popw    %dx
        movb    $1, %cs:panelset_dos_trap_fired
        movb    %cs:panelset_dos_trap_answer, %al
        iretw
