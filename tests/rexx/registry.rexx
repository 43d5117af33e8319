/* Registration steps, done in order by one program; registry_test.sh
   runs a program of steps, then a new program that checks what it finds.
     names:NAME,... the package's names (its function table), first
     add:NAME       RxFuncAdd NAME from the package (QAVLoadFuncs serves
                    QAVLoadFuncs, the digest names their own entry)
     load, drop     call QAVLoadFuncs, call QAVDropFuncs
     call           call each function of the package once
     late           call the functions that "call" leaves out, a first
                    time (QAVDropFuncs is first called by "drop")
     touch:FILE     write FILE, for another program's wait
     wait:FILE      wait until FILE is there (60 s at most)
     snippet:FILE   the clauses of FILE, interpreted in a procedure
     expect:LIST    what RxFuncQuery finds: "none", "all" or NAME,NAME,...
                    (exactly those of the package's names) */
options NOEXT_COMMANDS_AS_FUNCS
parse arg steps
failed = 0
names = ''
do s = 1 to words(steps)
  parse value word(steps, s) with step ':' what
  select
    when step == 'names' then names = translate(what, ' ', ',')
    when step == 'add' then do
      entry = what
      if translate(what) == 'VADOVI3' then entry = 'QAV_MD5'
      call RxFuncAdd what, 'QAVFUNC', entry
    end
    when step == 'load' then call QAVLoadFuncs
    when step == 'drop' then call QAVDropFuncs
    when step == 'call' then do
      call want QAV_MD5('abc') VADovi3('abc') QAV_MD4('abc') word(QAV_SHA('abc'), 1),,
           '900150983cd24fb0d6963f7d28e17f72 900150983cd24fb0d6963f7d28e17f72 a448017aaf21d8525fc10ae87aa6729d A9993E36'
      call want QAVDigestFinal(QAVDigestUpdate(QAVDigestInit('MD5'), 'abc')), '900150983cd24fb0d6963f7d28e17f72'
      call want length(QAVFileDigest('/proc/self/cmdline')), 32
    end
    when step == 'late' then do
      call want QAV_SHA256('abc'), 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'
      call want left(QAV_SHA512('abc'), 16) left(QAVDigest('abc', 'SHA384'), 16), 'ddaf35a193617aba cb00753f45a35e8b'
      call want QAVHmac('Jefe', 'what do ya want for nothing?', 'MD5'), '750c783e6ab0b503eaa86e310a5db738'
      call want QAVDigestFinal(QAVHmacInit('Jefe', 'MD5')) \== '', 1
    end
    when step == 'touch' then do
      call lineout what, 'x'
      call stream what, 'c', 'close'
    end
    when step == 'wait' then do
      do i = 1 to 3000 while stream(what, 'c', 'query exists') == ''
        'sleep 0.02'
      end
      if stream(what, 'c', 'query exists') == '' then call fail 'in "'steps'": no' what 'after 60 s'
    end
    when step == 'snippet' then do
      /* One clause string: a line ending in a comma goes on on the next. */
      code = ''
      do while lines(what) > 0
        line = strip(linein(what), 'T')
        if right(line, 1) == ',' then code = code left(line, length(line) - 1)
        else code = code line';'
      end
      call stream what, 'c', 'close'
      if code = '' then call fail 'no clauses in' what
      call snippet code
    end
    when step == 'expect' then do
      if names = '' then call fail 'expect before names'
      found = ''
      do i = 1 to words(names)
        if RxFuncQuery(word(names, i)) = 0 then found = found word(names, i)
      end
      select
        when what == 'none' then wanted = ''
        when what == 'all' then wanted = names
        otherwise wanted = translate(what, ' ', ',')
      end
      if space(found) \== space(wanted) then
        call fail 'after "'steps'": registered ['space(found)'], want ['space(wanted)']'
    end
    otherwise call fail 'unknown step' step
  end
end
exit failed > 0

/* In a scope of its own, as in a program of its own. */
snippet: procedure
  interpret arg(1)
  return

want: procedure expose failed steps
  parse arg got, wanted
  if got \== wanted then call fail 'in "'steps'": got ['got'], want ['wanted']'
  return

fail: procedure expose failed
  say 'FAIL:' arg(1)
  failed = failed + 1
  return
