/* The int 21h hook of OPENSPY.COM and its EXEC call.                      */
/*                                                                         */
/* The hook notes the function (AH), the mode (AL) and the name (DS:DX) of */
/* every open (3Dh), create (3Ch) and create new (5Bh).                    */
/* When a fault is armed and the name ends in NODEINFO.DAT, it does what   */
/* DOS does for a drive that is not ready: it raises int 24h with device   */
/* error 2 and obeys the answer.  "Fail" (3) fails the open with DOS       */
/* error 83; any other answer lets the open go on to DOS.                  */
/* With a break armed, the first write (40h) meets a Ctrl-C, see on_write.  */
/* With writes cut, the first write goes through and every later one is    */
/* refused with DOS error 5, as a disk that stops taking data would.       */
/* Every other call goes on unchanged to the handler that was there before.*/
        .code16
        .section .text.openspy, "ax"

        .set    RECORD_SIZE, 69
        .set    RECORD_FAULTED, 65
        .set    RECORD_ANSWER, 66
        .set    RECORD_OURS, 67
        .set    RECORD_FUNCTION, 68
        .set    TARGET_LENGTH, 12

        .globl  openspy_hook
openspy_hook:
        cmpb    $0x40, %ah
        je      on_write
        cmpb    $0x3D, %ah
        je      record_call
        cmpb    $0x3C, %ah
        je      record_call
        cmpb    $0x5B, %ah
        jne     pass_on
record_call:
        pushw   %bp
        movw    %sp, %bp        /* 2(%bp) IP, 4(%bp) CS, 6(%bp) FLAGS */
        pushf
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %si
        pushw   %di
        pushw   %es
        pushw   %ds
        cld
        /* The last record is reused once all 16 are taken. */
        movw    %cs:openspy_count, %bx
        cmpw    $16, %bx
        jb      take_record
        movw    $15, %bx
        decw    %cs:openspy_count
take_record:
        incw    %cs:openspy_count
        imulw   $RECORD_SIZE, %bx, %bx
        addw    $openspy_records, %bx
        movw    %cs, %cx
        movw    %cx, %es
        movb    $0, %cs:RECORD_FAULTED(%bx)
        movb    %ah, %cs:RECORD_FUNCTION(%bx)
        movw    %bx, %di
        stosb                   /* the mode */
        movw    %dx, %si
        movw    $64, %cx
copy_name:
        lodsb
        stosb
        testb   %al, %al
        jz      name_copied
        loop    copy_name
        movb    $0, %es:-1(%di)
name_copied:
        cmpb    $0, %cs:openspy_fault_armed
        je      leave_alone
        /* DI is one past the NUL: the name is BX+1 .. DI-2. */
        movw    %di, %si
        subw    $TARGET_LENGTH+1, %si
        movw    %bx, %cx
        incw    %cx
        cmpw    %cx, %si
        jb      leave_alone
        pushw   %cs
        popw    %ds
        movw    $fault_target, %di
        movw    $TARGET_LENGTH, %cx
        repe cmpsb
        jne     leave_alone

        /* Drive C (AL = 2) not ready (DI = 2) during a read (AH = 0). */
        movb    $1, %cs:RECORD_FAULTED(%bx)
        incw    %cs:openspy_faults
        movw    $0x0002, %ax
        movw    $0x0002, %di
        int     $0x24
        movb    %al, %cs:RECORD_ANSWER(%bx)
        /* Whose handler answered: the calling program's, or another one? */
        xorw    %cx, %cx
        movw    %cx, %es
        movw    %es:0x92, %cx
        cmpw    4(%bp), %cx
        sete    %cs:RECORD_OURS(%bx)
        cmpb    $3, %al
        jne     leave_alone

        popw    %ds
        popw    %es
        popw    %di
        popw    %si
        popw    %cx
        popw    %bx
        popw    %ax
        popf
        orw     $1, 6(%bp)      /* carry: the call failed */
        movw    $83, %ax        /* failed by the critical-error handler */
        popw    %bp
        iretw

leave_alone:
        popw    %ds
        popw    %es
        popw    %di
        popw    %si
        popw    %cx
        popw    %bx
        popw    %ax
        popf
        popw    %bp
pass_on:
        ljmp    *%cs:openspy_old_vector

/* With BREAK ON, DOS answers a Ctrl-C waiting at a call by raising int 23h, */
/* whose default handler ends the program.  The first write meets one.       */
on_write:
        cmpb    $0, %cs:openspy_cut_state
        je      break_check
        cmpb    $1, %cs:openspy_cut_state
        je      first_write
        incw    %cs:openspy_refused_writes
        movw    $5, %ax
        sti
        stc
        lret    $2              /* the caller's flags dropped: CF set, as DOS refuses */
first_write:
        movb    $2, %cs:openspy_cut_state
break_check:
        cmpb    $1, %cs:openspy_break_state
        jne     pass_on
        movb    $2, %cs:openspy_break_state
        int     $0x23
        movb    $3, %cs:openspy_break_state
        jmp     pass_on

fault_target:
        .ascii  "NODEINFO.DAT"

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
