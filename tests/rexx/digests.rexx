/* The digest functions through the real interpreter. */
options NOEXT_COMMANDS_AS_FUNCS
passed = 0; failed = 0
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs

call eq 'MD5 abc', QAV_MD5('abc'), '900150983cd24fb0d6963f7d28e17f72'
call eq 'VADovi3 abc', VADovi3('abc'), '900150983cd24fb0d6963f7d28e17f72'
call eq 'MD4 abc', QAV_MD4('abc'), 'a448017aaf21d8525fc10ae87aa6729d'
call eq 'SHA abc', QAV_SHA('abc'), 'A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D'
call eq 'MD5 message digest', QAV_MD5('message digest'), 'f96b697d7cb7938d525a2f31aaf161d0'
call eq 'MD4 message digest', QAV_MD4('message digest'), 'd9130a8164549fe818874806e1c7014b'
call eq 'SHA 56 bytes', QAV_SHA('abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq'),,
        '84983E44 1C3BD26E BAAE4AA1 F95129E5 E54670F1'

/* Empty messages: stored texts for MD5 and MD4, a refusal for SHA. */
call eq 'MD5 empty', QAV_MD5(''), 'd41d8cd98f00b204e9800998ecf8427e'
call eq 'VADovi3 empty', VADovi3(''), 'd41d8cd98f00b204e9800998ecf8427e'
call eq 'MD4 empty', QAV_MD4(''), '31d6cfe0d16ae931b73c59d7e0c089c0'
call eq 'SHA empty gives 40', errorof('QAV_SHA', ''), 40
call eq 'MD5 no argument gives 40', errorof('QAV_MD5'), 40
call eq 'MD4 no argument gives 40', errorof('QAV_MD4'), 40
call eq 'SHA no argument gives 40', errorof('QAV_SHA'), 40
call eq 'VADovi3 no argument gives 40', errorof('VADovi3'), 40

/* Binary strings: every byte value, NUL and high bytes included. */
all = xrange('00'x, 'ff'x)
call eq 'MD5 all bytes', QAV_MD5(all), 'e2c865db4162bed963bfaa9ef6ac18f0'
call eq 'SHA all bytes', QAV_SHA(all), '4916D6BD B7F78E68 03698CAB 32D1586E A457DFC8'
call eq 'MD5 x2c', QAV_MD5(x2c('616263')), '900150983cd24fb0d6963f7d28e17f72'
call eq 'SHA 64 a', QAV_SHA(copies('a', 64)), '0098BA82 4B5C1642 7BD7A112 2A5A442A 25EC644D'
call eq 'second argument ignored', QAV_MD5('abc', 'xyz'), QAV_MD5('abc')

/* One million "a". */
million = copies('a', 1000000)
call eq 'MD5 million a', QAV_MD5(million), '7707d6ae4e027c70eea2a935c2296f21'
call eq 'SHA million a', QAV_SHA(million), '34AA973C D4C4DAA4 F61EEB2B DBAD2731 6534016F'
call eq 'MD4 million a', QAV_MD4(million), 'bbce80cc6bb65e5c6745e30d4eeca9a4'
call eq 'lengths', length(QAV_MD5(million)) length(QAV_MD4('x')) length(QAV_SHA('x')), '32 32 44'

/* SHA-256 and SHA-512 (FIPS 180-4), as sha256sum and sha512sum print them. */
call eq 'SHA256 abc', QAV_SHA256('abc'), 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'
call eq 'SHA512 abc', QAV_SHA512('abc'),,
        'ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a' ||,
        '2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f'
call eq 'SHA256 empty', QAV_SHA256(''), 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'
call eq 'SHA512 empty', left(QAV_SHA512(''), 16), 'cf83e1357eefb8bd'
call eq 'SHA256 million a', QAV_SHA256(million), 'cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0'
call eq 'SHA512 all bytes', QAV_SHA512(all), QAVDigestFinal(QAVDigestUpdate(QAVDigestInit('SHA-512'), all))
call eq 'SHA256 no argument gives 40', errorof('QAV_SHA256'), 40
call eq 'SHA512 no argument gives 40', errorof('QAV_SHA512'), 40
call eq 'SHA-2 lengths', length(QAV_SHA256('x')) length(QAV_SHA512('x')), '64 128'

/* RIPEMD-160 (the paper's test set) and SM3 (GB/T 32905-2016, appendix A)
   through QAVDigest, by each of their names. */
call eq 'RIPEMD160 abc', QAVDigest('abc', 'RIPEMD160'), '8eb208f7e05d987a9b044a8e98c6b087f15a0bfc'
call eq 'RMD160 empty', QAVDigest('', 'rmd160'), '9c1185a5c5e9fc54612808977ee8f548b2258d31'
call eq 'RIPEMD-160 million a', QAVDigest(million, 'RIPEMD-160'), '52783243c1697bdbe16d37f97f68f08325dc1528'
call eq 'SM3 abc', QAVDigest('abc', 'SM3'), '66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0'
call eq 'SM3 abcd x 16', QAVDigest(copies('abcd', 16), 'sm3'),,
        'debe9ff92275b8a138604889c18e5a4d6fdb70e5387e5765293dcba39c0c5732'
call eq 'SM3 all bytes', QAVDigest(all, 'SM3'), QAVDigestFinal(QAVDigestUpdate(QAVDigestInit('sm3'), all))

call QAVDropFuncs
say passed 'passed,' failed 'failed'
exit failed > 0

/* The REXX error number that calling a function raises, or 0. */
errorof: procedure
  signal on syntax name raised
  if arg() = 1 then interpret 'x =' arg(1)'()'
  else interpret 'x =' arg(1)'(arg(2))'
  return 0
raised:
  return rc

eq: procedure expose passed failed
  parse arg what, got, want
  if got == want then passed = passed + 1
  else do
    failed = failed + 1
    say 'FAIL:' what': got "'got'", want "'want'"'
  end
  return
