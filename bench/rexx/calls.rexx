/* The cost of one call in the classic form: each digest function against
   a no-op external function that hands back 32 characters (QAVDigest of
   64 bytes of SHA-256, the others of 'abc'). Loops are interleaved and the
   best of several rounds is kept. Prints "name ns-per-call ratio". */
options NOEXT_COMMANDS_AS_FUNCS
parse arg n rounds .
if n = '' then n = 200000
if rounds = '' then rounds = 7
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs
call RxFuncAdd 'NoOp', 'qavnoop', 'QAVNOOP'

names = 'NoOp QAV_MD5 QAV_MD4 QAV_SHA QAVDigest'
s = copies('a', 64)
do i = 1 to words(names)
  best.i = 1e9
end
do r = 1 to rounds
  do i = 1 to words(names)
    t = timeloop(word(names, i), n, s)
    if t < best.i then best.i = t
  end
end
do i = 1 to words(names)
  say word(names, i) format(best.i / n * 1e9, , 1) format(best.i / best.1, , 3)
end
exit 0

/* Seconds for n calls of one function, each assigning its result. */
timeloop: procedure
  parse arg fn, n, s
  select
    when fn = 'NoOp' then do
      call time 'R'
      do n; x = NoOp('abc'); end
    end
    when fn = 'QAV_MD5' then do
      call time 'R'
      do n; x = QAV_MD5('abc'); end
    end
    when fn = 'QAV_MD4' then do
      call time 'R'
      do n; x = QAV_MD4('abc'); end
    end
    when fn = 'QAV_SHA' then do
      call time 'R'
      do n; x = QAV_SHA('abc'); end
    end
    when fn = 'QAVDigest' then do     /* SHA-256 of 64 bytes */
      call time 'R'
      do n; x = QAVDigest(s, 'SHA256'); end
    end
  end
  return time('E')
