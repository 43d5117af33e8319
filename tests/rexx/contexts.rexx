/* Contexts through the real interpreter. A message cut into two and three
   pieces where a block, a chunk or BLAKE3's tree changes shape, each piece
   through QAVDigestUpdate, gives the one-shot digest, for every algorithm,
   plain and keyed. Contexts changed in a field, their check made anew, are
   refused with error 40 or digest something, and the interpreter goes on. */
options NOEXT_COMMANDS_AS_FUNCS
numeric digits 24
passed = 0; failed = 0
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs

algs = 'MD5 MD4 SHA SHA256 SHA512 SHA224 SHA384 SHA512/224 SHA512/256 RIPEMD160 SM3',
       'SHA3-224 SHA3-256 SHA3-384 SHA3-512 SHAKE128 SHAKE256 SHAKE128-2048',
       'BLAKE2b BLAKE2s BLAKE2b-256 BLAKE3 BLAKE3-1024 CRC CRC32B BSD SYSV'
unkeyed = 'SHAKE128 SHAKE256 SHAKE128-2048 CRC CRC32B BSD SYSV'
firsts = '1 63 64 65 1023 1024 1025'
seconds = '1 127 128 129 1024 2047 2048 3072 3073 4095 4096 8192 16383 16384'
thirds = '1 1024'
msg = ''
do i = 1 to 80
  msg = msg || xrange('00'x, 'ff'x)
end
key = 'a key of some length'

do k = 1 to words(algs)
  alg = word(algs, k)
  do keyed = 0 to wordpos(alg, unkeyed) = 0
    do i = 1 to words(firsts)
      a = word(firsts, i)
      c1 = QAVDigestUpdate(start(alg, keyed), left(msg, a))
      do j = 1 to words(seconds)
        b = word(seconds, j)
        c2 = QAVDigestUpdate(c1, substr(msg, a + 1, b))
        call eq label(alg, keyed) a || '+' || b, QAVDigestFinal(c2), whole(alg, keyed, left(msg, a + b))
        do t = 1 to words(thirds)
          c = word(thirds, t)
          c3 = QAVDigestUpdate(c2, substr(msg, a + b + 1, c))
          call eq label(alg, keyed) a || '+' || b || '+' || c, QAVDigestFinal(c3), whole(alg, keyed, left(msg, a + b + c))
        end
      end
    end
  end
end

/* The reported case: BLAKE3 after 1 byte and then 4095. */
ctx = QAVDigestUpdate(QAVDigestUpdate(QAVDigestInit('BLAKE3'), 'x'), copies('y', 4095))
call eq 'BLAKE3 of 1 + 4095', QAVDigestFinal(ctx), QAVDigest('x' || copies('y', 4095), 'BLAKE3')

/* Forged contexts: each field at a place of its own in the stream, past
   the 8 bytes of the context's head; set, sealed, and continued. */
call crc_table
shake = QAVDigestInit('SHAKE128')
call refused 'SHAKE128 of 2**61+4 bytes', forge(shake, 0, 8, 2**61 + 4)
call refused 'SHAKE128 of no bytes', forge(shake, 0, 8, 0)
call refused 'SHAKE128 of 1025 bytes', forge(shake, 0, 8, 1025)
call eq 'SHAKE128 of 1024 bytes', length(QAVDigestFinal(forge(shake, 0, 8, 1024))), 2048
call refused 'SHAKE128 with 168 pending', forge(shake, 8, 8, 168)
sha3 = QAVDigestUpdate(QAVDigestInit('SHA3-256'), 'abc')
call refused 'SHA3-256 of 33 bytes', forge(sha3, 0, 8, 33)
md5 = QAVDigestUpdate(QAVDigestInit('MD5'), 'abc')
call refused 'MD5 counted past 2**61', forge(md5, 0, 8, 2**64 - 1)
call refused 'MD5 with pending bytes its count leaves out', forge(md5, 0, 8, 2)
call eq 'MD5 counted a block further', length(QAVDigestFinal(forge(md5, 0, 8, 67))), 32
b2 = QAVDigestUpdate(QAVDigestInit('BLAKE2b'), 'abc')
call refused 'BLAKE2b of 65 bytes', forge(b2, 0, 8, 65)
call refused 'BLAKE2b holding 129', forge(b2, 8, 8, 129)
b3 = QAVDigestUpdate(QAVDigestInit('BLAKE3'), copies('z', 4096))
call refused 'BLAKE3 of 1025 bytes', forge(b3, 0, 8, 1025)
call refused 'BLAKE3 with a block of 65', forge(b3, 144, 1, 65)
call refused 'BLAKE3 with 16 blocks done', forge(b3, 145, 1, 16)
call refused 'BLAKE3 in another mode', forge(b3, 146, 1, 8)
call refused 'BLAKE3 with a stack of 56', forge(b3, 147, 1, 56)
call refused 'BLAKE3 with a stack of 57', forge(b3, 147, 1, 57)
call refused 'BLAKE3 with a stack of 1', forge(b3, 147, 1, 1)
call refused 'BLAKE3 past 2**54 chunks', forge(b3, 72, 8, 2**54)
bsd = QAVDigestUpdate(QAVDigestInit('BSD'), 'abc')
call refused 'BSD sum of 17 bits', forge(bsd, 0, 8, 65536)

say passed 'passed,' failed 'failed'
exit failed > 0

start: procedure expose key
  parse arg alg, keyed
  if keyed then return QAVHmacInit(key, alg)
  return QAVDigestInit(alg)

whole: procedure expose key
  parse arg alg, keyed, s
  if keyed then return QAVHmac(key, s, alg)
  return QAVDigest(s, alg)

label: procedure
  parse arg alg, keyed
  if keyed then return 'keyed' alg
  return alg

/* The context with `width` bytes at `offset` of its stream set to
   `value`, little-endian, and its check made anew. */
forge: procedure expose crctab.
  parse arg ctx, offset, width, value
  ctx = overlay(reverse(right(d2c(value), width, '00'x)), ctx, 8 + offset + 1)
  body = left(ctx, length(ctx) - 4)
  return body || reverse(crc32c(body))

/* CRC-32C, reflected over 0x82F63B78, as 4 bytes big-endian. */
crc_table: procedure expose crctab.
  do b = 0 to 255
    c = b
    do 8
      if c // 2 then c = c2d(bitxor(d2c(c % 2, 4), '82F63B78'x))
      else c = c % 2
    end
    crctab.b = d2c(c, 4)
  end
  return

crc32c: procedure expose crctab.
  parse arg s
  c = 'ffffffff'x
  do i = 1 to length(s)
    b = c2d(bitxor(right(c, 1), substr(s, i, 1)))
    c = bitxor(crctab.b, '00'x || left(c, 3))
  end
  return bitxor(c, 'ffffffff'x)

refused: procedure expose passed failed
  parse arg what, ctx
  call eq what '(update)', errorof("QAVDigestUpdate(ctx, 'more')"), 40
  call eq what '(final)', errorof("QAVDigestFinal(ctx)"), 40
  return

errorof: procedure expose ctx
  signal on syntax name caught
  interpret 'x =' arg(1)
  return 0
caught:
  return rc

eq: procedure expose passed failed
  parse arg what, got, want
  if got == want then passed = passed + 1
  else do
    failed = failed + 1
    say 'FAIL:' what': got ['got'], want ['want']'
  end
  return
