/* The int 21h hook of OPENSPY.COM and its EXEC call.                      */
/* The hook notes the mode (AL) and the name (DS:DX) of every open (3Dh)   */
/* and passes the call on unchanged to the handler that was there before.  */
        .code16
        .section .text.openspy, "ax"

        .globl  openspy_hook
openspy_hook:
        cmpb    $0x3D, %ah
        jne     pass_on
        pushf
        pushw   %ax
        pushw   %cx
        pushw   %si
        pushw   %di
        pushw   %es
        cld
        movw    %cs:openspy_count, %di
        cmpw    $16, %di
        jae     recorded
        incw    %cs:openspy_count
        imulw   $66, %di, %di
        addw    $openspy_records, %di
        movw    %cs, %cx
        movw    %cx, %es
        stosb
        movw    %dx, %si
        movw    $64, %cx
copy_name:
        lodsb
        stosb
        testb   %al, %al
        jz      recorded
        loop    copy_name
recorded:
        popw    %es
        popw    %di
        popw    %si
        popw    %cx
        popw    %ax
        popf
pass_on:
        ljmp    *%cs:openspy_old_vector

/* uint16_t openspy_exec(uint16_t nameOffset, uint16_t blockOffset):       */
/* runs the program; 0, or the DOS error code.  DOS 2 keeps no register    */
/* but CS:IP across EXEC, so the stack is put back from CS variables.      */
        .globl  openspy_exec
openspy_exec:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es
        movw    24(%esp), %dx
        movw    28(%esp), %bx
        movw    %ds, %ax
        movw    %ax, %es
        movw    %ss, %cs:exec_ss
        movl    %esp, %cs:exec_esp
        movw    $0x4B00, %ax
        int     $0x21
        cli
        movw    %cs:exec_ss, %ss
        movl    %cs:exec_esp, %esp
        sti
        jc      exec_failed
        xorw    %ax, %ax
exec_failed:
        popw    %es
        popw    %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        movzwl  %ax, %eax
        retl

        .section .data.openspy, "aw"
exec_ss:
        .word   0
exec_esp:
        .long   0
