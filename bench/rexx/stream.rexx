/* The incremental functions from REXX against one call on the whole
   string: `mib` pieces of 1 MiB, as a program has them that reads a
   stream piece by piece, digested through QAVDigestUpdate, and the same
   bytes as one string digested by QAV_MD5, QAV_MD4 or QAV_SHA. Best of
   several interleaved rounds. Prints "algorithm whole-MB/s pieces-MB/s
   ratio". */
options NOEXT_COMMANDS_AS_FUNCS
parse arg mib rounds .
if mib = '' then mib = 64
if rounds = '' then rounds = 5
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs
piece = 1048576
base = copies(xrange('00'x, 'ff'x), piece % 256 - 1)
data = ''
do k = 1 to mib
  piece.k = base || copies(d2c(k // 256), 256)
  data = data || piece.k
end
algs = 'MD5 MD4 SHA'
do i = 1 to words(algs)
  whole.i = 1e9; pieces.i = 1e9
end
do r = 1 to rounds
  do i = 1 to words(algs)
    alg = word(algs, i)
    call time 'R'
    select
      when alg == 'MD5' then d = QAV_MD5(data)
      when alg == 'MD4' then d = QAV_MD4(data)
      otherwise d = QAV_SHA(data)
    end
    whole.i = min(whole.i, time('E'))
    call time 'R'
    ctx = QAVDigestInit(alg)
    do k = 1 to mib
      ctx = QAVDigestUpdate(ctx, piece.k)
    end
    e = QAVDigestFinal(ctx)
    pieces.i = min(pieces.i, time('E'))
    if d \== e then do
      say 'FAIL:' alg 'pieces gave' e 'but the whole string' d
      exit 1
    end
  end
end
mb = length(data) / 1e6
do i = 1 to words(algs)
  say word(algs, i) format(mb / whole.i, , 0) format(mb / pieces.i, , 0) format(whole.i / pieces.i, , 3)
end
exit 0
