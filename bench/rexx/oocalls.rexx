/* The cost of one call under ooRexx in its own forms: QAVDigest of 64
   bytes through ::requires 'qavfunc' LIBRARY and the class's update of 64
   bytes, against rxmath's RxCalcSqrt(2), a native routine of ooRexx's own
   package. Loops are interleaved and the best of several rounds is kept.
   Prints "name ns-per-call ratio-to-RxCalcSqrt". */
parse arg n rounds .
if n = '' then n = 200000
if rounds = '' then rounds = 7
s = copies('a', 64)
d = .QAVDigest~new('SHA256')
names = 'RxCalcSqrt QAVDigest update'
do i = 1 to words(names)
  best.i = 1e9
end
do r = 1 to rounds
  do i = 1 to words(names)
    t = timeloop(word(names, i), n, s, d)
    if t < best.i then best.i = t
  end
end
do i = 1 to words(names)
  say word(names, i) format(best.i / n * 1e9, , 1) format(best.i / best.1, , 3)
end
exit 0

/* Seconds for n calls of one form. */
timeloop: procedure
  use arg fn, n, s, d
  select
    when fn = 'RxCalcSqrt' then do
      call time 'R'
      do n; x = RxCalcSqrt(2); end
    end
    when fn = 'QAVDigest' then do
      call time 'R'
      do n; x = QAVDigest(s, 'SHA256'); end
    end
    when fn = 'update' then do
      call time 'R'
      do n; d~update(s); end
    end
  end
  return time('E')

::requires 'rxmath' LIBRARY
::requires 'qavdigest.cls'
