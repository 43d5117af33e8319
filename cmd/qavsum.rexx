#!/usr/bin/regina -a
/* qavsum: print or check MD5, MD4, SHA-1, SHA-2, SM3, RIPEMD-160, SHA-3,
   SHAKE, BLAKE2, BLAKE3, CRC, BSD, SYSV, CRC32C, CRC64NVME or xxHash checksums with the QAVFUNC
   function package, as md5sum, sha1sum, sha224sum, sha256sum, sha384sum,
   sha512sum, b2sum, cksum and sum of GNU coreutils and b3sum do: the same
   options, output lines, messages and exit status. XXH32, XXH64, XXH3 and
   XXH128 lines, and the lines -c reads for them, are those of xxhsum 0.8.1
   (-H0, -H1, -H3, -H2): names never escaped, XXH3's BSD-style only (unless
   --untagged), a bare line's algorithm told by its length. SM3 lines are those
   of coreutils' cksum -a sm3, RIPEMD-160 lines those of OpenBSD's cksum -a
   rmd160, SHA-3 and SHAKE lines those of later coreutils' cksum -a sha3:
   BSD-style unless --untagged. CRC, BSD and SYSV lines are those of
   cksum, sum -r and sum -s.

   qavsum [-a ALG] [-l BITS] [OPTION]... [FILE]...
   qavsum [-a ALG] -c [OPTION]... [SUMFILE]...

   Regina's -a switch hands each command-line word over as an argument of
   its own, so file names with blanks arrive whole. Run without it
   (regina qavsum ..., or ooRexx's rexx qavsum ...), the interpreter hands
   the whole command line over as one string, which qavsum splits into
   words itself. The library reads the files, in batches on every core
   (QAVDigestFiles), so no file is ever held in a REXX string.                                        */
options NOEXT_COMMANDS_AS_FUNCS   /* Regina's; ooRexx ignores it */
signal on novalue name novalue
numeric digits 18                 /* line numbers and counts past 10**9 stay whole */

me = 'qavsum'
nl = '0a'x
cr = '0d'x
out = ''                          /* standard output, written in batches */
utf8 = ''                         /* whether names are UTF-8; found when needed */
lower = 'abcdef'
upper = 'ABCDEF'
/* The algorithms by BSD tag (-a takes a tag in any case), with their
   digests' lengths in hex digits (0: a checksum, printed as its text).
   SM3, RMD160, SHA-3 and SHAKE have no tool of their own that prints bare
   lines: theirs are BSD lines, unless --untagged. The ones -l sizes, with
   their largest length in bits; a length other than the default goes in
   the tag ("BLAKE2b-256"). */
tags = 'MD5 MD4 SHA1 SHA224 SHA256 SHA384 SHA512 SM3 RMD160',
  'SHA3-224 SHA3-256 SHA3-384 SHA3-512 SHAKE128 SHAKE256 BLAKE2b BLAKE2s BLAKE3 CRC CRC32B BSD SYSV',
  'CRC32C CRC64NVME XXH32 XXH64 XXH3 XXH128'
taglens = '32 32 40 56 64 96 128 64 40 56 64 96 128 64 128 128 64 64 0 0 0 0 8 16 8 16 16 32'
bsdonly = 'SM3 RMD160 SHA3-224 SHA3-256 SHA3-384 SHA3-512 SHAKE128 SHAKE256 XXH3'
/* xxHash, as xxhsum prints and reads it: no escapes, and a bare line of
   8, 16 or 32 hex digits is XXH32, XXH64 or XXH128, whatever -a says. */
xxhs = 'XXH32 XXH64 XXH3 XXH128'
xxhbare = 'XXH32 XXH64 XXH128'
xxhbarelens = '8 16 32'
sized = 'BLAKE2b BLAKE2s BLAKE3 SHAKE128 SHAKE256'
sizedmax = '512 256 8192 8192 8192'
sums = 'CRC CRC32B BSD SYSV'

/* Long options in coreutils' order, which its ambiguity messages list. */
longs = 'algorithm length check ignore-missing quiet status warn strict tag zero binary text help version',
        'base64 raw untagged'
alg = 'md5'
binary = -1                       /* -1: neither -b nor -t given */
check = 0; status = 0; warn = 0; quiet = 0; strict = 0; tag = 0; ignmiss = 0; zero = 0
b64 = 0; raw = 0                  /* --base64, --raw: the digest's form */
untagged = 0                      /* --untagged given */
files.0 = 0
bits = 0                          /* -l: 0 for the algorithm's default */
lenarg = ''

/* Regina's -a calls the program as a subroutine, one argument per word;
   without it, and under ooRexx, it is a command given the whole line as
   one string. The kind of call decides, not a count of words: under -a,
   one name with blanks is also a single argument. */
parse source . how .
/* Run by the command qavsum, which hands the words over as it got them:
   arg(1) is then a NUL and how ("command": the one string in arg(2);
   "queue": arg(2) words on the queue; "cmdline": a count and 17 of the
   words, as below, in arg(2) to arg(19)). */
via = ''
if arg() > 0 then if left(arg(1), 1) == '00'x then via = substr(arg(1), 2)
if via == 'command' | (via == '' & how == 'COMMAND' & arg() = 1) then do
  if \cmdwords(arg(1 + (via \== ''))) then call splitwords arg(1 + (via \== ''))
end
else if via == 'queue' then do
  argc = arg(2)
  do i = 1 to argc; parse pull argv.i; end
end
else do
  /* Regina's arg(i) walks the list from the first each time, which
     costs seconds for tens of thousands of names: for many, the words
     of the command line as the system holds it, once the count and 17
     of them, evenly spread, show they are the arguments. */
  argc = arg()
  if via == 'cmdline' then argc = arg(2)
  ok = 0
  if argc > 256 then do
    call procwords
    ok = cw.0 - cw.prog = argc
    do s = 0 to 16 while ok
      i = 1 + (argc - 1) * s % 16
      m = cw.prog + i
      if via == 'cmdline' then ok = arg(3 + s) == cw.m
      else ok = arg(i) == cw.m
    end
  end
  if ok then call takewords
  else if via == 'cmdline' then return '00'x'queue'   /* the command hands them over on the queue */
  else do i = 1 to argc; argv.i = arg(i); end
  drop cw. ok s m
end

/* GNU getopt_long: options anywhere, bundles, "--" ends them, long
   options by any unambiguous prefix; POSIXLY_CORRECT stops at the first
   operand. */
posixly = value('POSIXLY_CORRECT', , 'ENVIRONMENT') \== ''
i = 1
do while i <= argc
  a = argv.i
  i = i + 1
  /* Most words are names: taken first, and in place (a call costs more). */
  if left(a, 1) \== '-' then if \posixly then do
    n = files.0 + 1; files.n = a; files.0 = n
    iterate
  end
  if a == '--' then do
    do j = i to argc; call operand argv.j; end
    leave
  end
  if left(a, 2) == '--' then do
    parse var a '--' name '=' val
    hasval = pos('=', a) > 0
    found = ''; list = ''; n = 0
    do w = 1 to words(longs)
      l = word(longs, w)
      if l == name then do; found = l; n = 1; leave; end
      if abbrev(l, name) then do
        n = n + 1; found = l; list = list "'--"l"'"
      end
    end
    if n = 0 then call badopt "unrecognized option '"a"'"
    if n > 1 then call badopt "option '"a"' is ambiguous; possibilities:"list
    if found == 'algorithm' | found == 'length' then do
      if \hasval then do
        if i > argc then call badopt "option '--"found"' requires an argument"
        val = argv.i
        i = i + 1
      end
    end
    else if hasval then call badopt "option '--"found"' doesn't allow an argument"
    call option found, val
    iterate
  end
  if left(a, 1) \== '-' | a == '-' then do
    call operand a
    if posixly then do
      do j = i to argc; call operand argv.j; end
      leave
    end
    iterate
  end
  do k = 2 to length(a)
    c = substr(a, k, 1)
    if c == 'a' | c == 'l' then do
      if k < length(a) then val = substr(a, k + 1)
      else do
        if i > argc then call badopt "option requires an argument -- '"c"'"
        val = argv.i
        i = i + 1
      end
      if c == 'a' then call option 'algorithm', val
      else call option 'length', val
      leave
    end
    x = pos(c, 'bctwzh')
    if x = 0 then call badopt "invalid option -- '"c"'"
    call option word('binary check text warn zero help', x)
  end
end

/* The combinations coreutils refuses, in the order it checks them. An
   algorithm of BSD lines only prints them as --tag does, unless
   --untagged says otherwise. */
label = tagof(alg)
if bits > 0 then do
  w = wordpos(label, sized)
  if w = 0 then
    call die '--length is only supported with --algorithm=blake2b, blake2s, blake3, shake128 or shake256'
  if bits > word(sizedmax, w) then do
    call complain "invalid length: '"lenarg"'"
    call die "maximum digest length for '"label"' is" word(sizedmax, w) 'bits'
  end
end
issum = wordpos(label, sums) > 0
isxxh = wordpos(label, xxhs) > 0
if issum & check then call die '--check is not supported with --algorithm={bsd,sysv,crc}'
if b64 & raw then call badopt '--base64 and --raw are mutually exclusive'
if \check & \untagged & wordpos(label, bsdonly) > 0 then tag = 1
if tag & binary = 0 then call badopt '--tag does not support --text mode'
if zero & check then call badopt 'the --zero option is not supported when verifying checksums'
if tag & check then call badopt 'the --tag option is meaningless when verifying checksums'
if binary >= 0 & check then
  call badopt 'the --binary and --text options are meaningless when verifying checksums'
only = 'option is meaningful only when verifying checksums'
if \check then do
  if ignmiss then call badopt 'the --ignore-missing' only
  if status then call badopt 'the --status' only
  if warn then call badopt 'the --warn' only
  if quiet then call badopt 'the --quiet' only
  if strict then call badopt 'the --strict' only
end
noname = files.0 = 0              /* the checksums name no standard input they were not given */
if noname then call operand '-'
else if files.0 > 1 & raw then do
  call charout 'stderr', me': the --raw option is not supported with multiple files' || nl
  exit 1
end

/* Under ooRexx the package is a library of ooRexx's own kind: its
   functions become routines of this program, resolved once, and nothing
   goes to the rxapi daemon, which the classic form asks at every call and
   which keeps what a run registered. Regina, and a library without that
   entry, take the classic form. */
parse version ver
oorexx = left(ver, 11) == 'REXX-ooRexx'
library = 0
if oorexx then interpret 'library = .context~package~loadLibrary("qavfunc")'
/* Under ooRexx's classic form, runs started side by side share one
   registry, and the registration one run finds can be another run's,
   which that run takes back as its QAVLoadFuncs registers the package's
   own: the call then finds no routine. Added again, the name is this run's. */
if \library then do
  do try = 1 to 10
    call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
    if QAVLoadOk() then leave
  end
  if try > 10 then do
    call charout 'stderr', me': cannot load the QAVFUNC package (libqavfunc.so)' || nl
    exit 1
  end
end
do fn = 1 to 2
  if RxFuncQuery(word('QAVDigestFiles QAVWrite', fn)) \= 0 then do
    call charout 'stderr', me': the QAVFUNC package is too old: it has no' word('QAVDigestFiles QAVWrite', fn) || nl
    exit 1
  end
end

/* The algorithm: label names it in messages, btag in BSD lines, lname
   to the library; hl is its hex length. */
hl = hexlen(label)
if bits > 0 then hl = bits / 4
btag = sizedtag(label, hl)
lname = btag
b64c = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'
/* Standard input as a REXX stream: each interpreter has its own name. */
if oorexx then stdinname = 'STDIN'; else stdinname = '<stdin>'
if oorexx then stdoutname = 'STDOUT'; else stdoutname = '<stdout>'
/* Regina tells the program of no failed write: under it standard output
   goes through QAVWrite, which tells each. A closed one it shows before
   anything is opened in its place, so that its reason is md5sum's. */
stdoutgone = 0
if \oorexx then if stream('/proc/self/cmdline', 'c', 'query exists') \== '' then
  stdoutgone = stream('/proc/self/fd/1', 'c', 'query exists') == ''
eisdir = ''; enotdir = ''         /* the system's texts for EISDIR, ENOTDIR; found when needed */

rc = 0
readstdin = 0                     /* 1: standard input was one of the files */
if check then do
  hexd = '0123456789abcdefABCDEF'
  sayok = \quiet & \status
  bsdrev = -1                     /* "hex name" lines: undecided, as coreutils, for the whole run */
  enoent = ''
  if ignmiss then call QAVFileDigest '', 'MD5', 'enoent'   /* the system's text for ENOENT */
  do f = 1 to files.0
    if files.f == '-' then readstdin = 1
    if \checkfile(files.f) then rc = 1
  end
end
else do
  if binary = 1 then mark = ' *'; else mark = '  '
  if zero then eol = '00'x; else eol = nl
  form = 'hex'
  if b64 then form = 'base64'
  if raw then form = 'binary'
  if issum & \raw then form = ''  /* its own text */
  /* The files in batches read on every core, the first one small so
     that output begins at once, the rest as large as they come: each
     batch ends with its slowest file, the lanes part empty and the
     other cores idle, and starts its workers anew. */
  nb = 0; bsize = 8
  bare = \raw & \issum & \tag    /* "hex  name" lines */
  escs = '\'nl || cr               /* what a name is escaped for */
  if zero then escs = ''
  do f = 1 to files.0
    if f > nb then do
      n = min(files.0 - nb, bsize)
      do i = 1 to n
        j = nb + i
        bn.i = files.j
        if bn.i == '-' then bn.i = '/dev/stdin'
      end
      bn.0 = n
      call batch lname, form
      b0 = nb
      nb = nb + n
      bsize = 1024
    end
    i = f - b0
    name = files.f
    if isxxh & name == '-' then name = 'stdin'    /* xxhsum's name for it */
    /* Most lines: in place, with nothing to escape (a call costs more). */
    if bare & be.i == '' then if bn.i \== '/dev/stdin' & verify(name, escs, 'M') = 0 then do
      l = bs.i || mark || name || eol
      if length(out) + length(l) > 4096 then call flush
      out = out || l
      iterate
    end
    sum = bs.i
    err = be.i
    if bn.i == '/dev/stdin' then readstdin = 1
    if err \== '' then do
      call complain quotef(name)':' err
      rc = 1
      iterate
    end
    if raw then do                /* the bytes alone, as cksum --raw writes them */
      call put sum
      iterate
    end
    if issum then do              /* as cksum: the name as it is, none for an implied stdin */
      if noname then call put sum || eol
      else call put sum name || eol
      iterate
    end
    esc = ''
    if \zero & \isxxh then if verify(name, '\'nl || cr, 'M') > 0 then do
      esc = '\'
      name = escaped(name)
    end
    if tag then call put esc || btag '('name') =' sum || eol
    else call put esc || sum || mark || name || eol
  end
end
call flush
/* As coreutils, which closes standard input at its end: a closed one fails. */
if readstdin then if stdinclosed() then do
  call QAVFileDigest '/dev/stdin', 'MD5', 'why'
  call complain 'standard input:' why
  rc = 1
end
if \library then call QAVDropFuncs
exit rc

/* ---------------------------------------------------------------------- */

/* Checks one checksum file; 1 if every listed file was read and matched. */
checkfile: procedure expose me nl cr out utf8 bsdrev label hl hexd lower upper b64c isxxh xxhbare xxhbarelens,
    status warn quiet strict ignmiss enoent sayok stdinname stdoutname stdoutgone eisdir enotdir oorexx tags taglens,
    sized sizedmax sums
  parse arg cf
  isstdin = cf == '-'
  if isstdin then do
    s = stdinname
    shown = "'standard input'"
    dir = '/dev/stdin/.'
    if stdinclosed() then do
      call complain shown': read error'
      return 0
    end
  end
  else do
    s = cf
    if left(s, 1) \== '/' then s = './'s     /* the interpreters' own names: stdin, <stdin>, STDIN:... */
    shown = quotef(cf)
    dir = cf'/.'
  end
  /* ooRexx opens neither a FIFO (bash's <(...)) nor a socket, and it
     tidies ".", ".." and "//" out of a name before the system sees it.
     The package reads those, as the system names them. */
  pkgin = 0                       /* 1: the bytes come from QAVFileBytes */
  if \isstdin then do
    if oorexx then pkgin = tidied(cf)
    if \pkgin then if stream(s, 'c', 'open read') \== 'READY:' then do
      if oorexx then do          /* exists, not a directory, and no file to ooRexx */
        call QAVFileDigest dir, 'MD5', 'why'
        pkgin = why == notdirtext() & stream(s, 'c', 'query exists') == ''
      end
      if \pkgin then do
        call QAVFileDigest cf, 'MD5', 'why'   /* the system's reason; nothing was read */
        if why == '' then why = stream(s, 'd')
        /* ooRexx does not open a directory; coreutils does, and fails to read it. */
        if why == isdirtext() then why = 'read error'
        call complain shown':' why
        return 0
      end
    end
    if pkgin then do
      why = bytesopen(cf)
      if why \== '' then do
        call complain shown':' why
        return 0
      end
    end
  end
  /* A directory, or a link to one: "NAME/." resolves only then, and the
     library reads nothing of it. */
  if \pkgin then do
    call QAVFileDigest dir, 'MD5', 'why'
    if why == isdirtext() then do
      if \isstdin then call stream s, 'c', 'close'
      call complain shown': read error'
      return 0
    end
  end

  hl1 = hl + 1
  hl2 = hl + 2
  hl3 = hl + 3
  hl0 = hl                        /* the length of the run's bare lines, but for a sized algorithm */
  lalg0 = sizedtag(label, hl0)    /* their algorithm, asked once */
  sizedmax0 = 0
  w = wordpos(label, sized)
  if w > 0 then sizedmax0 = word(sizedmax, w)
  buf = ''; p = 1; eof = 0; cs = 4096; nonul = 1; taken = 0
  ln = 0; nbad = 0; nfail = 0; nmis = 0; good = 0; matched = 0
  /* The lines wait in a queue, their files read in batches on every
     core; a warning waits its turn in the queue too. */
  qn = 0; qsize = 8; qmixed = 0; qalg1 = ''; qkind1 = ''
  /* Small pieces: Regina copies a string each time it is referenced. */
  do forever
    e = pos(nl, buf, p)
    if e = 0 then do
      if \eof then do
        /* A long line: read more at a time, so it costs linear time. */
        if pkgin then chunk = bytesnext(max(1048576, length(buf) - p + 1))
        else chunk = charin(s, , max(cs, length(buf) - p + 1))
        taken = taken + length(chunk)
        eof = chunk == ''
        buf = substr(buf, p) || chunk
        p = 1
        nonul = pos('00'x, buf) = 0
        iterate
      end
      if p > length(buf) then leave
      e = length(buf) + 1
    end
    line = substr(buf, p, e - p)
    p = e + 1
    ln = ln + 1
    if right(line, 1) == cr & \isxxh then line = left(line, length(line) - 1)

    /* Most lines: "hex  name" or "hex *name". A sized algorithm's bare
       line has the length its hex digits give (an even number of them,
       up to its largest), whatever -l says, as cksum -a blake2b -c. */
    if sizedmax0 > 0 then do
      hl = verify(line, hexd) - 1
      if hl < 0 then hl = length(line)
      if hl = 0 | hl // 2 \= 0 | hl > sizedmax0 / 4 then hl = hl0
      hl1 = hl + 1
      hl2 = hl + 2
      hl3 = hl + 3
    end
    if isxxh then do
      hl = verify(line, hexd) - 1
      if hl < 0 then hl = length(line)
      if wordpos(hl, xxhbarelens) = 0 then hl = hl0
      hl1 = hl + 1
      hl2 = hl + 2
      hl3 = hl + 3
    end
    ok = 0
    sep = substr(line, hl1, 2)
    /* xxhsum takes any character after the blank that follows the digest. */
    if sep == '  ' | sep == ' *' | (isxxh & left(sep, 1) == ' ') then
      if verify(left(line, hl), hexd) = 0 then
        if length(line) > hl2 then ok = nonul & bsdrev \= 1
    if ok then do
      bsdrev = 0
      name = substr(line, hl3)
      hex = left(line, hl)
      if hl == hl0 then lalg = lalg0
      else lalg = sizedtag(label, hl)
      if isxxh then lalg = xxhoflen(hl)
      kind = 'hex'
    end
    else do
      call parseline
      if ok < 0 then iterate
    end
    if \ok then do; call malformed; iterate; end
    path = name
    if name == '-' then do
      if isstdin then do; call malformed; iterate; end
      path = '/dev/stdin'
    end

    good = 1
    qn = qn + 1
    qname.qn = name; qpath.qn = path; qalg.qn = lalg; qkind.qn = kind; qhex.qn = hex; qline.qn = ln
    if qn = 1 then do; qalg1 = lalg; qkind1 = kind; end
    else if lalg \== qalg1 | kind \== qkind1 then qmixed = 1
    if qn >= qsize then call drain
  end
  call drain
  /* ooRexx gives "ERROR:0" for reading at the end: not a failure. */
  failedread = stream(s, 's') == 'ERROR' & stream(s, 'd') \== 'ERROR:0'
  /* Regina takes a failed read for the end of the file: a regular file
     that gave fewer bytes than it holds was not read whole. */
  if pkgin then failedread = hxfailed
  if \failedread & \pkgin & \isstdin then do
    size = stream(s, 'c', 'query size')
    if datatype(size, 'W') then failedread = taken < size
  end
  if \isstdin & \pkgin then call stream s, 'c', 'close'
  if failedread then do
    call complain shown': read error'
    return 0
  end

  if \good then do
    call complain shown': no properly formatted checksum lines found'
    return 0
  end
  if \status & isxxh then do    /* xxhsum's, on standard output */
    if nbad > 0 then call put nbad plural(nbad, 'line is', 'lines are') 'improperly formatted'nl
    if nfail > 0 then call put nfail plural(nfail, 'listed file', 'listed files') 'could not be read'nl
    if nmis > 0 then call put nmis plural(nmis, 'computed checksum', 'computed checksums') 'did NOT match'nl
  end
  else if \status then do
    if nbad > 0 then call complain 'WARNING:' nbad plural(nbad, 'line is', 'lines are') 'improperly formatted'
    if nfail > 0 then call complain 'WARNING:' nfail plural(nfail, 'listed file', 'listed files') 'could not be read'
    if nmis > 0 then
      call complain 'WARNING:' nmis plural(nmis, 'computed checksum', 'computed checksums') 'did NOT match'
    if ignmiss & \matched then call complain shown': no file was verified'
  end
  return matched & nmis = 0 & nfail = 0 & (\strict | nbad = 0)

malformed:
  nbad = nbad + 1
  if warn then do
    qn = qn + 1
    qname.qn = ''; qpath.qn = ''; qalg.qn = ''; qkind.qn = 'msg'; qmixed = 1
    qhex.qn = shown':' ln': improperly formatted' label 'checksum line'
  end
  return

/* Checks the files of the lines queued, in the order of the lines: each
   run of lines of one algorithm and digest kind in one batch. */
drain:
  q = 1
  do while q <= qn
    if qkind.q == 'msg' then do
      call complain qhex.q
      q = q + 1
      iterate
    end
    if qmixed then do
      n = 0
      do r = q to qn while qkind.r == qkind.q & qalg.r == qalg.q
        n = n + 1
        bn.n = qpath.r
      end
      bn.0 = n
      names = 'bn.'
    end
    else do                       /* the whole queue in one batch, as it stands */
      n = qn
      qpath.0 = qn
      names = 'qpath.'
    end
    if qkind.q == 'hex' then call batch qalg.q, 'hex', names
    else call batch qalg.q, 'base64', names
    do i = 1 to n
      name = qname.q
      if be.i \== '' then do
        if \(ignmiss & be.i == enoent) then do
          nfail = nfail + 1
          /* xxhsum tells it on standard output, with the line. */
          if isxxh then do
            if isstdin then sumname = 'stdin'; else sumname = cf
            if \status then call put sumname':'qline.q": Could not open or read '"name"':" be.i'.'nl
          end
          else call complain quotef(name)':' be.i
          /* xxhsum tells it on standard error alone. */
          if \status & \isxxh then call put shownname(name)': FAILED open or read'nl
        end
      end
      else do
        same = bs.i == qhex.q           /* base64 is matched exactly */
        if \same then if qkind.q == 'hex' then same = translate(bs.i) == translate(qhex.q)
        if same then do
          matched = 1
          if sayok then do
            if pos(nl, name) = 0 then okline = name': OK'nl
            else okline = shownname(name)': OK'nl
            if length(out) + length(okline) > 4096 then call flush
            out = out || okline
          end
        end
        else do
          nmis = nmis + 1
          if \status then call put shownname(name)': FAILED'nl
        end
      end
      q = q + 1
    end
  end
  qn = 0
  qmixed = 0
  qsize = min(2 * qsize, 1024)
  return

/* Every other line, parsed as coreutils does: leading blanks, an escaped
   name ("\" first), BSD lines "ALG (name) = hex" (the tag picks the
   algorithm), "hex  name", "hex *name" and the single-blank "bsd
   reversed" form. The digest is hex, or base64 as cksum --base64 writes
   it. Sets ok (-1 to skip the line, 0 malformed, 1 good), name, hex (the
   digest as written), kind (hex or b64) and lalg. A NUL ends a name or
   digest, as in C. */
parseline:
  ok = -1
  if line == '' | left(line, 1) == '#' then do
    if isxxh then ok = 0          /* xxhsum counts them as malformed */
    return
  end
  ok = 0
  k = verify(line, '2009'x)
  if k = 0 then return
  esc = substr(line, k, 1) == '\'
  /* xxhsum takes no leading blank and no escape. */
  if isxxh & (k > 1 | esc) then return
  k = k + esc
  /* A tag counts only followed by a blank or "(": SHA512 is no tag of
     "SHA512/256 (". */
  lalg = ''
  do w = 1 to words(tags) while lalg == ''
    t = word(tags, w)
    if substr(line, k, length(t)) == t then
      if pos(substr(line, k + length(t), 1), ' (') > 0 then lalg = t
      else if substr(line, k + length(t), 1) == '-' & wordpos(t, sized) > 0 then lalg = t
  end
  if wordpos(lalg, sums) > 0 then lalg = ''     /* a checksum's name is no tag */
  /* xxhsum's bare lines are those the quick path took: any other is malformed. */
  if isxxh & lalg == '' then return
  if lalg \== '' then do
    k = k + length(lalg)
    /* "BLAKE2b-256": a length in bits, a multiple of 8 up to the largest. */
    if substr(line, k, 1) == '-' then do
      n = k + 1
      if substr(line, n, 1) == '+' then n = n + 1
      e = verify(line, '0123456789', 'N', n)
      if e = 0 then e = length(line) + 1
      b = substr(line, n, e - n)
      if b == '' | left(b, 1) == '0' | length(b) > 5 then return
      if b // 8 \= 0 | b > word(sizedmax, wordpos(lalg, sized)) then return
      lalg = lalg || '-' || b
      k = e
    end
    if substr(line, k, 1) == ' ' then k = k + 1
    if substr(line, k, 1) \== '(' then return
    rest = substr(line, k + 1)
    r = lastpos(')', rest)
    if r = 0 then return
    name = left(rest, r - 1)
    if esc then do
      if \unescape() then return
    end
    else name = cstring(name)
    rest = substr(rest, r + 1)
    k = verify(rest, '2009'x)
    if k = 0 then return
    if substr(rest, k, 1) \== '=' then return
    rest = substr(rest, k + 1)
    k = verify(rest, '2009'x)
    if k = 0 then hex = ''
    else hex = cstring(substr(rest, k))
    kind = 'hex'
    ok = length(hex) = hexlen(lalg) & verify(hex, hexd) = 0
    if \ok then do
      kind = 'b64'
      ok = isb64(hex, hexlen(lalg))
    end
    return
  end
  /* The digest: hex, else base64, each followed by a blank. */
  if isxxh then do
    hl = verify(line, hexd, 'N', k) - k
    if hl < 0 then hl = length(line) - k + 1
    if wordpos(hl, xxhbarelens) = 0 then hl = hl0
  end
  if sizedmax0 > 0 then do
    hl = verify(line, hexd, 'N', k) - k
    if hl < 0 then hl = length(line) - k + 1
    if hl = 0 | hl // 2 \= 0 | hl > sizedmax0 / 4 then hl = hl0
  end
  kind = 'hex'
  dl = hl
  hex = substr(line, k, hl)
  c = substr(line, k + hl, 1)
  if (c \== ' ' & c \== '09'x) | verify(hex, hexd) > 0 | length(hex) < hl then do
    kind = 'b64'
    dl = b64len(hl0)
    hex = substr(line, k, dl)
    c = substr(line, k + dl, 1)
    if c \== ' ' & c \== '09'x then return
    if \isb64(hex, hl0) then return
  end
  if length(line) - k + 1 < dl + 2 then return
  k = k + dl + 1
  c = substr(line, k, 1)
  if k = length(line) | (c \== ' ' & c \== '*') then do
    if bsdrev = 0 then return
    bsdrev = 1
  end
  else if bsdrev \= 1 then do
    bsdrev = 0
    k = k + 1
  end
  name = substr(line, k)
  if esc then do
    if \unescape() then return
  end
  else name = cstring(name)
  lalg = sizedtag(label, hl)
  if kind == 'b64' then lalg = sizedtag(label, hl0)
  if isxxh & kind == 'hex' then lalg = xxhoflen(hl)
  ok = 1
  return

/* Undoes a checksum line's escapes in name: only \\, \n and \r. */
unescape:
  if pos('00'x, name) > 0 then return 0
  b = pos('\', name)
  o = ''; k = 1
  do while b > 0
    c = substr(name, b + 1, 1)
    select
      when c == '\' then nop
      when c == 'n' then c = nl
      when c == 'r' then c = cr
      otherwise return 0
    end
    o = o || substr(name, k, b - k) || c
    k = b + 2
    b = pos('\', name, k)
  end
  name = o || substr(name, k)
  return 1

cstring: procedure
  parse arg s
  z = pos('00'x, s)
  if z > 0 then return left(s, z - 1)
  return s

/* A name in -c output: escaped only when it holds a newline. */
shownname: procedure expose status nl cr
  parse arg name
  if status | pos(nl, name) = 0 then return name
  return '\'escaped(name)

/* Backslash, newline and carriage return as \\, \n and \r. */
escaped: procedure expose nl cr
  parse arg name
  return changestr(cr, changestr(nl, changestr('\', name, '\\'), '\n'), '\r')

/* ---------------------------------------------------------------------- */

operand:
  n = files.0 + 1
  files.n = arg(1)
  files.0 = n
  return

option:
  select
    when arg(1) == 'algorithm' then do
      alg = translate(arg(2), 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')
      if alg == 'ripemd160' then alg = 'rmd160'   /* OpenBSD's tag, its other name */
      if tagof(alg) == '' then do
        names = translate(tags, 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')
        names = changestr(' ', subword(names, 1, words(names) - 1), ', ') 'or' word(names, words(names))
        call badopt "unknown algorithm '"arg(2)"' ("names")"
      end
    end
    when arg(1) == 'length' then do
      /* As strtoumax: blanks, a "+", decimal digits; a multiple of 8, 0 for the default. */
      lenarg = arg(2)
      v = strip(translate(lenarg, '  ', '090d'x), 'L')
      if left(v, 1) == '+' then v = substr(v, 2)
      if v == '' | verify(v, '0123456789') > 0 then call die "invalid length: '"lenarg"'"
      v = strip(v, 'L', '0')
      if v == '' then v = 0
      if length(v) > 20 | (length(v) = 20 & v >> '18446744073709551615') then
        call die "invalid length: '"lenarg"': Value too large for defined data type"
      if right(v, 3) // 8 \= 0 then do
        call complain "invalid length: '"lenarg"'"
        call die 'length is not a multiple of 8'
      end
      bits = v
      if length(v) > 9 then bits = 999999999   /* past every largest length */
    end
    when arg(1) == 'binary' then binary = 1
    when arg(1) == 'check' then check = 1
    when arg(1) == 'ignore-missing' then ignmiss = 1
    when arg(1) == 'quiet' then do; status = 0; warn = 0; quiet = 1; end
    when arg(1) == 'status' then do; status = 1; warn = 0; quiet = 0; end
    when arg(1) == 'warn' then do; status = 0; warn = 1; quiet = 0; end
    when arg(1) == 'strict' then strict = 1
    when arg(1) == 'tag' then do; tag = 1; binary = 1; end
    when arg(1) == 'zero' then zero = 1
    when arg(1) == 'text' then binary = 0
    when arg(1) == 'base64' then b64 = 1
    when arg(1) == 'raw' then raw = 1
    when arg(1) == 'untagged' then do
      if tag then binary = -1
      tag = 0
      untagged = 1
    end
    when arg(1) == 'help' then call usage
    otherwise call version
  end
  return

/* An error of coreutils' die: the message alone. */
die:
  call complain arg(1)
  exit 1

badopt:
  call charout 'stderr', me':' arg(1) || nl
  call charout 'stderr', "Try '"me" --help' for more information." || nl
  exit 1

usage:
  call charout , ,
    'Usage: qavsum [OPTION]... [FILE]...'nl ||,
    'Print or check MD5 (128-bit), MD4 (128-bit), SHA-1 (160-bit), SHA-224'nl ||,
    '(224-bit), SHA-256 (256-bit), SHA-384 (384-bit), SHA-512 (512-bit),'nl ||,
    'SM3 (256-bit), RIPEMD-160 (160-bit), SHA3-224, SHA3-256, SHA3-384,'nl ||,
    'SHA3-512, SHAKE128 (256-bit), SHAKE256 (512-bit), BLAKE2b (512-bit),'nl ||,
    'BLAKE2s (256-bit), BLAKE3 (256-bit), CRC, BSD, SYSV, CRC32C, CRC64NVME,'nl ||,
    'XXH32, XXH64, XXH3 (64-bit) or XXH128 checksums.'nl ||,
    nl ||,
    'With no FILE, or when FILE is -, read standard input.'nl ||,
    '  -a, --algorithm=ALG   md5 (the default), md4, sha1, sha224, sha256,'nl ||,
    '                          sha384, sha512, sm3, rmd160 (ripemd160),'nl ||,
    '                          sha3-224, sha3-256, sha3-384, sha3-512,'nl ||,
    '                          shake128, shake256, blake2b, blake2s, blake3,'nl ||,
    '                          crc (as cksum), crc32b (zlib''s, as cksum -a crc32b),'nl ||,
    '                          bsd (as sum -r), sysv (sum -s), crc32c,'nl ||,
    '                          crc64nvme (their values in hex; CRC32C and'nl ||,
    '                          CRC64NVME in BSD lines), xxh32, xxh64,'nl ||,
    '                          xxh3, xxh128 (as xxhsum -H0, -H1, -H3, -H2);'nl ||,
    '                          sm3, rmd160, sha3-*, shake* and xxh3 print'nl ||,
    '                          BSD-style lines unless --untagged'nl ||,
    '  -l, --length=BITS     digest length in bits for blake2b (up to 512),'nl ||,
    '                          blake2s (256), blake3, shake128 and shake256'nl ||,
    '                          (8192); a multiple of 8, 0 for the default'nl ||,
    '  -b, --binary          read in binary mode'nl ||,
    '  -c, --check           read checksums from the FILEs and check them'nl ||,
    '      --base64          emit base64-encoded digests, not hexadecimal'nl ||,
    '      --raw             emit a raw binary digest, not hexadecimal'nl ||,
    '      --tag             create a BSD-style checksum'nl ||,
    '      --untagged        create a reversed style checksum, without digest type'nl ||,
    '  -t, --text            read in text mode (default)'nl ||,
    '  -z, --zero            end each output line with NUL, not newline,'nl ||,
    '                          and disable file name escaping'nl ||,
    nl ||,
    'The following five options are useful only when verifying checksums:'nl ||,
    "      --ignore-missing  don't fail or report status for missing files"nl ||,
    "      --quiet           don't print OK for each successfully verified file"nl ||,
    "      --status          don't output anything, status code shows success"nl ||,
    '      --strict          exit non-zero for improperly formatted checksum lines'nl ||,
    '  -w, --warn            warn about improperly formatted checksum lines'nl ||,
    nl ||,
    '  -h, --help        display this help and exit'nl ||,
    '      --version     output version information and exit'nl ||,
    nl ||,
    'The sums are computed as described in RFC 1321 (MD5), RFC 1320 (MD4),'nl ||,
    'FIPS 180-4 (SHA-1, SHA-224, SHA-256, SHA-384, SHA-512), GB/T 32905-2016'nl ||,
    '(SM3), the RIPEMD-160 paper of Dobbertin, Bosselaers and Preneel,'nl ||,
    'FIPS 202 (SHA-3, SHAKE), RFC 7693 (BLAKE2), the BLAKE3 paper, POSIX'nl ||,
    'cksum (CRC), the historic BSD and System V sum, RFC 3720 (CRC32C),'nl ||,
    'the NVM Express NVM Command Set (CRC64NVME) and xxHash 0.8.'nl ||,
    'When checking, the input should be a former output of this program,'nl ||,
    'md5sum, sha1sum, sha224sum, sha256sum, sha384sum, sha512sum, cksum -a sm3'nl ||,
    "OpenBSD's cksum -a rmd160, cksum -a sha3, b2sum, b3sum or xxhsum; a BSD-style"nl ||,
    'line names its own algorithm (MD5, MD4, SHA1, SHA224, SHA256, SHA384,'nl ||,
    'SHA512, SM3, RMD160, SHA3-256, SHAKE128, BLAKE2b, BLAKE2s, BLAKE3, CRC32C,'nl ||,
    'CRC64NVME and the like, with its length as in BLAKE2b-256). CRC, BSD and'nl ||,
    'SYSV sums cannot be checked. With an xxHash algorithm, as xxhsum -c,'nl ||,
    'names are taken as they stand, and a bare line of 8, 16 or 32 hex digits'nl ||,
    'is XXH32, XXH64 or XXH128.'nl ||,
    'The default mode is to print a line with: checksum,'nl ||,
    "a space, a character indicating input mode ('*' for binary, ' ' for"nl ||,
    'text or where binary is insignificant), and name for each FILE.'nl ||,
    nl ||,
    'Note: There is no difference between binary mode and text mode on GNU systems.'nl ||,
    'MD4, MD5 and SHA-1 are broken as cryptographic hashes: use them for'nl ||,
    'integrity checks, not against an attacker; SHA-256 or SHA-512 for'nl ||,
    'anything new. SM3 and RIPEMD-160 are there for interoperability.'nl
  exit 0

version:
  call charout , 'qavsum (QAVFUNC) 1.0.0'nl ||,
    'MD5, MD4, SHA-1, SHA-2, SM3, RIPEMD-160, SHA-3, SHAKE, BLAKE2, BLAKE3,'nl ||,
    'CRC, BSD, SYSV and xxHash checksums with the QAVFUNC REXX function package,'nl ||,
    'run by Regina REXX or ooRexx; lines and options as GNU md5sum, sha1sum,'nl ||,
    'sha224sum, sha256sum, sha384sum, sha512sum, b2sum, cksum and sum, b3sum,'nl ||,
    "OpenBSD's cksum -a rmd160 and xxhsum."nl
  exit 0

QAVLoadOk: procedure
  signal on syntax name loadfailed
  call QAVLoadFuncs
  return 1
loadfailed:
  return 0

/* The digests of the files of stem arg(3) (bn. when omitted) under
   algorithm arg(1) in form arg(2): bs.i, with be.i '' or the error text.
   The reasons are asked only of the files that failed, one by one,
   whatever they give then. */
batch:
  be. = ''
  if arg(3, 'e') then bstem = arg(3); else bstem = 'bn.'
  if QAVDigestFiles(bstem, 'bs.', arg(1), , arg(2)) > 0 then
    do i = 1 to bs.0
      if bs.i == '' then bs.i = QAVFileDigest(value(bstem || i), arg(1), 'be.i', arg(2))
    end
  return

/* Adds a line to what is pending for standard output. QAVWrite, and
   ooRexx, write what one call hands them in one write of up to 4096 bytes, so
   pending lines are handed over before they would pass that: every line
   reaches the system whole, and parallel runs into one pipe never split
   one (but a line longer than that). */
put:
  if length(out) + length(arg(1)) > 4096 then call flush
  out = out || arg(1)
  return

/* Writes what is pending for standard output. */
flush:
  if out == '' then return
  if stdoutgone then do
    call charout 'stderr', me': write error: Bad file descriptor' || nl
    exit 1
  end
  if \oorexx then do
    /* Every failure, as md5sum: a full disk or device, and a reader gone
       where SIGPIPE was ignored when the run began (at its default, the
       write ends the run as it ends md5sum). */
    if QAVWrite(out) \= 0 then do
      call charout 'stderr', me': write error' || nl
      exit 1
    end
    out = ''
    return
  end
  if charout(, out) \= 0 then do
    /* As coreutils: quiet when the reader has gone (EPIPE), with the
       status a death by SIGPIPE shows; the reason for a closed
       descriptor. ooRexx describes the stream as "ERROR:errno text". */
    parse value stream(stdoutname, 'd') with 'ERROR:' eno why
    if eno == '32' then exit 141
    if eno == '9' then call charout 'stderr', me': write error:' why || nl
    else call charout 'stderr', me': write error' || nl
    exit 1
  end
  out = ''
  return

/* An error message; standard output first, so a terminal shows both in
   order. One charout: lineout writes to stderr a byte at a time. */
complain:
  call flush
  call charout 'stderr', me':' arg(1) || nl
  return

/* The xxHash of a bare line of arg(1) hex digits, as xxhsum -c takes it. */
xxhoflen: procedure expose xxhbare xxhbarelens
  return word(xxhbare, wordpos(arg(1), xxhbarelens))

/* The digest's length in hex digits, by its BSD tag, "BLAKE2b-256" included. */
hexlen: procedure expose tags taglens
  parse arg t
  if pos('-', t) > 0 & tagno(t) = 0 then return substr(t, lastpos('-', t) + 1) / 4
  return word(taglens, tagno(t))

/* The tag of algorithm arg(1), given in any case; '' for none. */
tagof: procedure expose tags
  u = translate(arg(1))
  do w = 1 to words(tags)
    if translate(word(tags, w)) == u then return word(tags, w)
  end
  return ''

/* The BSD tag of algorithm arg(1) at arg(2) hex digits: with the length
   in bits when it is not the default ("BLAKE2b-256"). */
sizedtag: procedure expose tags taglens
  parse arg t, h
  if h = word(taglens, tagno(t)) then return t
  return t'-'h * 4

/* The length of the base64 form of a digest of arg(1) hex digits. */
b64len: procedure
  return (arg(1) / 2 + 2) % 3 * 4

/* Whether arg(1) is the base64 form of a digest of arg(2) hex digits:
   its length, its letters, and exactly the padding its length needs. */
isb64: procedure expose b64c
  parse arg d, hl
  pads = (3 - (hl / 2) // 3) // 3
  if length(d) \= b64len(hl) then return 0
  return verify(left(d, length(d) - pads), b64c) = 0 & right(d, pads) == copies('=', pads)

/* The place of arg(1) in the table of tags, 0 when it is none of them;
   compared whole, so blanks in it match nothing. */
tagno: procedure expose tags
  do w = 1 to words(tags)
    if word(tags, w) == arg(1) then return w
  end
  return 0

/* The system's texts for EISDIR and ENOTDIR, from names that always give them. */
isdirtext:
  if eisdir == '' then call QAVFileDigest '/', 'MD5', 'eisdir'
  return eisdir
/* 1 if descriptor 0 was closed when the program started: "/dev/stdin/."
   is then neither a directory nor a file in one. */
/* Standard output's file offset, from the system ('' where it has none to tell). */
stdinclosed: procedure expose eisdir enotdir
  call QAVFileDigest '/dev/stdin/.', 'MD5', 'why'
  return why \== notdirtext() & why \== isdirtext()

notdirtext:
  if enotdir == '' then call QAVFileDigest '/dev/null/.', 'MD5', 'enotdir'
  return enotdir

/* Reads file arg(1) for bytesnext: '' when it can be read, else the
   reason, as coreutils gives it (the system's where the file does not
   open, else "read error"). It is read whole, in one call, so that a FIFO
   is opened once, within the package's bound; a regular file past that
   is read in pieces at their offsets instead. */
bytesopen:
  hxname = arg(1); hxwhole = 1; hxfailed = 0
  hxbytes = QAVFileBytes(hxname, , , 'why')
  if why == '' then return ''
  /* Whether it opens, reading nothing: an offset, which a FIFO refuses. */
  call QAVFileBytes hxname, 1, 0, 'hxopen'
  if hxopen == '' then do
    hxwhole = 0
    return ''
  end
  if why == hxopen & why \== isdirtext() then return why
  return 'read error'

/* The next piece of the file bytesopen opened, of up to arg(1) bytes: ''
   at its end, or after a failure, with hxfailed set. */
bytesnext:
  if hxwhole then do
    chunk = hxbytes; hxbytes = ''
    return chunk
  end
  chunk = QAVFileBytes(hxname, taken, arg(1), 'hxwhy')
  if hxwhy \== '' then hxfailed = 1
  return chunk

/* Whether ooRexx would tidy the name: a ".", ".." or empty part. */
tidied: procedure
  t = arg(1)'/'
  if left(t, 2) == './' then t = substr(t, 2)
  else if left(t, 1) \== '/' then t = '/'t
  return pos('//', t) > 0 | pos('/./', t) > 0 | pos('/../', t) > 0

plural: procedure
  if arg(1) = 1 then return arg(2)
  return arg(3)

/* ---------------------------------------------------------------------- */

/* A name in an error message, quoted as coreutils' quotef does: as is
   when the shell would take it so, else in '...' with $'\n'-style escapes
   for control and unprintable characters, or in "..." when that is
   simpler. */
quotef: procedure expose utf8
  parse arg s
  if s == '' then return "''"
  if verify(s, 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789%+,-./@]_') = 0 then return s
  if utf8 == '' then utf8 = utf8locale()
  pend = 0
  q = shellq(s)
  if \trig then return s
  if sq then do
    if allc then return '"'s'"'
    /* coreutils (gnulib) writes it a second time without resetting its
       $'...' state; match the result. */
    q = shellq(s)
  end
  return q"'"

/* One pass of shell-escape quoting of s, without the closing quote.
   Sets trig (quotes are needed), sq (a single quote seen), allc (every
   character also fits in "...") and pend (inside $'...'). */
shellq: procedure expose utf8 trig sq allc pend
  parse arg s
  q = "'"; trig = 0; sq = 0; allc = 1
  n = length(s)
  safe = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789%+,-./@]_'
  k = 1
  do while k <= n
    c = substr(s, k, 1)
    m = 1
    escape = ''
    select
      when pos(c, safe) > 0 then nop
      when c == ':' then trig = 1
      when c == ' ' then trig = 1
      when c == "'" then do
        q = q"'\''"; pend = 0; sq = 1; trig = 1
        k = k + 1
        iterate
      end
      when c == '#' | c == '~' then
        if k = 1 then trig = 1; else allc = 0
      when c == '{' | c == '}' then
        if n = 1 then trig = 1; else allc = 0
      when c << ' ' | c == '7f'x then do
        x = pos(c, '0708090a0b0c0d'x)
        if x > 0 then escape = '\'substr('abtnvfr', x, 1)
        else escape = '\'octal(c)
      end
      when c >> '7f'x then do
        m = 0
        if utf8 then m = u8print(s, k)
        if m = 0 then do
          m = 1
          escape = '\'octal(c)
        end
      end
      otherwise trig = 1; allc = 0        /* !"$&()*;<=>?[\^`| */
    end
    if escape \== '' then do
      if \pend then q = q"'$'"
      q = q || escape
      pend = 1; trig = 1; allc = 0
    end
    else do
      if pend then q = q"''"
      pend = 0
      q = q || substr(s, k, m)
    end
    k = k + m
  end
  return q

octal: procedure
  b = c2d(arg(1))
  return b % 64 || b % 8 // 8 || b // 8

/* The length of the printable UTF-8 character at s[k], or 0 when the
   bytes there are not one (invalid, or unprintable as glibc's iswprint
   has it: C1 controls, line and paragraph separators, noncharacters,
   the large unassigned ranges). */
u8print: procedure
  parse arg s, k
  b = c2d(substr(s, k, 1))
  select
    when b < 194 then return 0
    when b < 224 then do; m = 2; cp = b - 192; end
    when b < 240 then do; m = 3; cp = b - 224; end
    when b < 245 then do; m = 4; cp = b - 240; end
    otherwise return 0
  end
  if k + m - 1 > length(s) then return 0
  do j = k + 1 to k + m - 1
    b = c2d(substr(s, j, 1))
    if b < 128 | b > 191 then return 0
    cp = cp * 64 + b - 128
  end
  if m = 3 & cp < 2048 then return 0
  if m = 4 & (cp < 65536 | cp > 1114111) then return 0
  if cp < 160 | cp = 8232 | cp = 8233 then return 0
  if cp >= 55296 & cp <= 57343 then return 0                 /* surrogates */
  if (cp >= 64976 & cp <= 65007) | cp // 65536 >= 65534 then return 0
  if (cp >= 195102 & cp <= 196605) | (cp >= 201547 & cp <= 917504) then return 0
  if (cp >= 917506 & cp <= 917535) | (cp >= 917632 & cp <= 917759) then return 0
  if cp >= 917999 & cp <= 983039 then return 0
  return m

/* Whether the C library takes names as UTF-8: LC_ALL, LC_CTYPE or LANG
   names a UTF-8 locale that exists (C.UTF-8 always does). */
utf8locale: procedure
  v = value('LC_ALL', , 'ENVIRONMENT')
  if v == '' then v = value('LC_CTYPE', , 'ENVIRONMENT')
  if v == '' then v = value('LANG', , 'ENVIRONMENT')
  parse var v lang '.' codeset '@'
  codeset = translate(codeset, 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')
  if space(translate(codeset, ' ', '-_'), 0) \== 'utf8' then return 0
  if lang == 'C' then return 1
  dir = '/usr/lib/locale/'
  return stream(dir || v'/LC_CTYPE', 'c', 'query exists') \== '',
    | stream(dir || lang'.utf8/LC_CTYPE', 'c', 'query exists') \== '',
    | stream(dir'locale-archive', 'c', 'query exists') \== ''

/* The words the interpreter itself was started with, from
   /proc/self/cmdline: the shell has already taken their quotes off, and
   the interpreter joined them into the one string with single blanks, so
   "with space" cannot be told from two words in that string. They are
   used when there are two or more after the program's name and they join
   back into exactly the string; a single word is a string to split. */
cmdwords: procedure expose argv. argc
  parse arg line
  call procwords
  if cw.0 - cw.prog < 2 then return 0
  /* The words, blank-separated, must be the line the program was given. */
  p = 1
  do m = cw.prog + 1 to cw.0
    if m > cw.prog + 1 then do
      if substr(line, p, 1) \== ' ' then return 0
      p = p + 1
    end
    if substr(line, p, length(cw.m)) \== cw.m then return 0
    p = p + length(cw.m)
  end
  if p \= length(line) + 1 then return 0
  call takewords
  return 1

/* The process's command line, cw.1 to cw.0: the interpreter, its own
   options, then the program (cw.prog) and its words. Each word ends in
   a NUL. It is cut in small pieces as it is read: Regina copies a
   string's rest at each parse or pos, which over the whole of a long
   line costs seconds. */
procwords: procedure expose cw.
  f = '/proc/self/cmdline'
  n = 0
  t = ''
  do forever                /* its size reads as 0: read until nothing comes */
    c = charin(f, , 1024)
    if c == '' then leave
    t = t || c
    do while pos('00'x, t) > 0
      n = n + 1
      parse var t cw.n '00'x t
    end
  end
  call stream f, 'c', 'close'
  if t \== '' then do; n = n + 1; cw.n = t; end
  cw.0 = n
  do k = 2 to n while left(cw.k, 1) == '-'; end
  cw.prog = k
  return

takewords: procedure expose cw. argv. argc
  argc = cw.0 - cw.prog
  do i = 1 to argc
    m = cw.prog + i
    argv.i = cw.m
  end
  return

/* Splits the command string into argv. as a shell does with plain
   quoting: blanks, tabs and newlines separate words; '...' and "..."
   group and lose their quotes; a backslash is an ordinary character. */
splitwords: procedure expose argv. argc me nl
  parse arg s
  ws = '2009'x || nl
  argc = 0
  k = verify(s, ws)
  do while k > 0
    w = ''
    do while k > 0
      c = substr(s, k, 1)
      if pos(c, ws) > 0 then leave
      if c == '"' | c == "'" then do
        e = pos(c, s, k + 1)
        if e = 0 then call badopt 'unmatched' c 'in the command line'
        w = w || substr(s, k + 1, e - k - 1)
      end
      else do
        e = verify(s, ws'"'"'", 'M', k)
        if e = 0 then e = length(s) + 1
        w = w || substr(s, k, e - k)
        e = e - 1
      end
      k = e + 1
      if k > length(s) then k = 0
    end
    argc = argc + 1
    argv.argc = w
    if k > 0 then k = verify(s, ws, 'N', k)
  end
  return

novalue:
  call charout 'stderr', me': internal error: variable' condition('D') 'has no value, line' sigl || nl
  exit 3
