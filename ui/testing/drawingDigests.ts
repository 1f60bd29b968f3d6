/**
 * SHA-256 digests of what the reports print of the chains of reportDrawings.test.ts: each
 * diagram's and chart's SVG text, and the marks of a long chain's canvas picture. A change to
 * the drawings that moves a single byte of them changes a digest; "none" stands for a drawing
 * that is left out (nothing to draw).
 */
export const drawingDigests = {
  svgTexts: {
    "en-US chain-gasket diagram":
      "a66eb5889c240670eda60f4582d35c39afb97e731e22de67567e62d4d18e4702",
    "en-US chain-gasket chart": "878dcf1a564e5f1866caecbad212a70ae3ba99e73dffb23d1063e36c8518153f",
    "en-US chain-fit-center-hole diagram":
      "6ae43ccbcee98d86750501615957d536715c0cd1a9b5ec3e2d48e2805bc1ffd9",
    "en-US chain-fit-center-hole chart":
      "2dc5dec71be7518093019be4f1e281ceabca3782223c5503b60f5e8dd5debddd",
    "en-US chain-fit-center-shaft diagram":
      "6ae43ccbcee98d86750501615957d536715c0cd1a9b5ec3e2d48e2805bc1ffd9",
    "en-US chain-fit-center-shaft chart":
      "2dc5dec71be7518093019be4f1e281ceabca3782223c5503b60f5e8dd5debddd",
    "en-US chain-fit-left-hole diagram":
      "f9e0781a7ac2dd7eb9eccc0434ba4506aa3a63791b1c43a141a3f27119cf8925",
    "en-US chain-fit-left-hole chart":
      "a3623661da0a35ad7bacc6534c4334aed548aecd3189fb11ef55350b61adaf7a",
    "en-US chain-fit-left-shaft diagram":
      "1f93d18a7529ae4215848fcb495ae31af596532c5933922950ccc216715926e4",
    "en-US chain-fit-left-shaft chart":
      "a3623661da0a35ad7bacc6534c4334aed548aecd3189fb11ef55350b61adaf7a",
    "en-US chain-fit-right-hole diagram":
      "43d2e79070be6882653b0d2303d9dafb68081a7dba377c95027e805141963f41",
    "en-US chain-fit-right-hole chart":
      "f8c639f893d95d3da0a409f81ab07e7a462f6a09088d7ec181dab0b3bc3199a8",
    "en-US chain-fit-right-shaft diagram":
      "bfd6273f391c37df9ec58fca90df4a42a738ac95e45d985a360a73dae18729bb",
    "en-US chain-fit-right-shaft chart":
      "f8c639f893d95d3da0a409f81ab07e7a462f6a09088d7ec181dab0b3bc3199a8",
    "en-US chain-nok diagram": "c2e3c882f53a063224cfe7b7b89a75864cae6f339cbb177e3a871e9126967fc1",
    "en-US chain-nok chart": "0867930988b853591fa77847ca69fb4f0f301d5e1794447015c5f98a148b004a",
    "en-US chain-na diagram": "none",
    "en-US chain-na chart": "none",
    "en-US chain-long-texts diagram":
      "cb8310c5600b0106211247938edb3dc29ba2d2310c3befc2f110110a0a640324",
    "en-US chain-long-texts chart":
      "2dc5dec71be7518093019be4f1e281ceabca3782223c5503b60f5e8dd5debddd",
    "en-US chain-extreme diagram":
      "39fc073ac81a017f7eac161fd56a55ee9495f7cb8c199f55c319e71eb517302c",
    "en-US chain-extreme chart": "94f1d423c0b39e70d1bd62f23e770ce01bf21496b748885554c336c907351a0a",
    "en-US seed, lower limit only diagram":
      "34c18e0356bcb923b1305660003dc371615e9a60937b16efdbe075c7ba3eff76",
    "en-US seed, lower limit only chart":
      "1aefd7cecbb660f68570df7367f30722c2e0212a482b1bfec2433a70ba240dfe",
    "en-US seed, upper limit only diagram":
      "9c38f0534132338f5412bdcd0f3644698eec838249dac0a6657a4a0dc04174c3",
    "en-US seed, upper limit only chart":
      "e6e2e60cb89636dc4708718a4d8250a38bf7797c69956ab5cc8483470bcc3688",
    "en-US seed, no limits diagram":
      "331cf001cf0ca4da8d40356f3b4316d5141031c57a60b112ae963dfde487c2ee",
    "en-US seed, no limits chart":
      "4736452a733ca73f320dbba3ada8ac7e7d67cf5f384c4afa772fa5dcb31d7992",
    "en-US seed, target Cpk 1 diagram":
      "6ae43ccbcee98d86750501615957d536715c0cd1a9b5ec3e2d48e2805bc1ffd9",
    "en-US seed, target Cpk 1 chart":
      "f67e66d50d26959d4e5ea71df2ee06dee692c13fa17669f4299a538477b9d64f",
    "en-US a housing, ten 0.5 mm laminations and a cover diagram":
      "a07e9542cf6024c2b94fb030651f1af90df76f48208c5892144aa19ca8b5d7e7",
    "en-US a housing, ten 0.5 mm laminations and a cover chart": "none",
    "en-US forty 1 mm plates, unnamed diagram":
      "48d01cc203159c824756a99865d2fbcc4aa5d679fe96b45a931ee3772dcd7fc2",
    "en-US forty 1 mm plates, unnamed chart": "none",
    "en-US a fit between two rows of shims diagram":
      "71e7e9c6042bfc3afbd302021c900ab7cea133409b4c7b8628a8c51b3df7b717",
    "en-US a fit between two rows of shims chart": "none",
    "en-US both directions, crowded at the drawing's right edge diagram":
      "0b906fc696355f55a0d166f717da9719316f562ddec4e2087786955b35374bbe",
    "en-US both directions, crowded at the drawing's right edge chart": "none",
    "en-US a part code of 90 characters among short plates diagram":
      "df5998fa8f3ebba7bb23b939cdc6743995ff2b972d515b4e22ce7c889fc9b189",
    "en-US a part code of 90 characters among short plates chart": "none",
    "en-US a block and a fit of 90-character codes before a row of shims diagram":
      "a3fb89196ba95dd2c2349cd48ad6175456f0ed551ee3f3bad605648d1e1f02fe",
    "en-US a block and a fit of 90-character codes before a row of shims chart": "none",
    "zh-CN chain-gasket diagram":
      "4166b48a962c702037c92e29acfcaf508c125a8df9bc94b3b3fd43b7f1225220",
    "zh-CN chain-gasket chart": "2a80adb379e84fd491486b383c41a30fb7dfbfe0c903ba2a53d487abc20412d5",
    "zh-CN chain-fit-center-hole diagram":
      "c7b0a0317ac078fcf5cf260a708b84959454da0dbbc0ba4b30997bac000b6353",
    "zh-CN chain-fit-center-hole chart":
      "d78c53bb0806acf71c013c30a005b8f33dc542a5fabb694d44e2a99014d14f08",
    "zh-CN chain-fit-center-shaft diagram":
      "c7b0a0317ac078fcf5cf260a708b84959454da0dbbc0ba4b30997bac000b6353",
    "zh-CN chain-fit-center-shaft chart":
      "d78c53bb0806acf71c013c30a005b8f33dc542a5fabb694d44e2a99014d14f08",
    "zh-CN chain-fit-left-hole diagram":
      "43c6a150852b62e3f5c823487658429692f8cef355873f4527863c07aa1744a6",
    "zh-CN chain-fit-left-hole chart":
      "481c82465f65248cace0e68cf86f0d7fec4b039fec88642aca508c5a453b06fb",
    "zh-CN chain-fit-left-shaft diagram":
      "013bb48b338922a127c02b93068a6375a83a906e81b527b124b5bcc8f6336d1d",
    "zh-CN chain-fit-left-shaft chart":
      "481c82465f65248cace0e68cf86f0d7fec4b039fec88642aca508c5a453b06fb",
    "zh-CN chain-fit-right-hole diagram":
      "814ae4854a877555d3b7d7ffc8beb4dea50a81109bcbe2f7aa2e9c5e14203814",
    "zh-CN chain-fit-right-hole chart":
      "7cd28756fc1fb10ae35111ecbd8a7be334e9024c1e42c43d00978dd6c0598b3e",
    "zh-CN chain-fit-right-shaft diagram":
      "bdf9123bb0a6f6a6b73d41b141de6f50c880a66a434c7b7ea677415fadbca0f4",
    "zh-CN chain-fit-right-shaft chart":
      "7cd28756fc1fb10ae35111ecbd8a7be334e9024c1e42c43d00978dd6c0598b3e",
    "zh-CN chain-nok diagram": "aae3ac274ae712d705792e6123b3c901ab3d12f0f762a1c2247705369155475d",
    "zh-CN chain-nok chart": "6e2f9cd910d4b1de423368835bb2fafb5ea3d3ebac17c1968080b075de6f2bdd",
    "zh-CN chain-na diagram": "none",
    "zh-CN chain-na chart": "none",
    "zh-CN chain-long-texts diagram":
      "eae00f50ae11ea1f741f6fce78cb47f203c74891770e43950f2d6d687d81734f",
    "zh-CN chain-long-texts chart":
      "d78c53bb0806acf71c013c30a005b8f33dc542a5fabb694d44e2a99014d14f08",
    "zh-CN chain-extreme diagram":
      "dcd6551928c0b7db823a437a03a015a9129560d19be793d1c060a81e23ac6b0c",
    "zh-CN chain-extreme chart": "8df03740f6f32bce8352bf72f1f94029dcb365a61640b52ada1fadd4021b8e0b",
    "zh-CN seed, lower limit only diagram":
      "01a316d76f333307462ff20c2a2033bc0f12c738999816ae96df8b82069c93b9",
    "zh-CN seed, lower limit only chart":
      "a1d8b51340175e44f91ba51730451e8f56b9b2f2be1a3919a64440fda70ff54a",
    "zh-CN seed, upper limit only diagram":
      "38c931f0dda20e23359936f39d7364740fa3b054d9beb79ef76f2beacfe8eb8c",
    "zh-CN seed, upper limit only chart":
      "c5bb536ce17ef6777f8c07c9105a65662e2e7eff332fb1b0249ccc5cf1eb55a8",
    "zh-CN seed, no limits diagram":
      "a0235ea3ba074909a2cba0a84afd794051ab28fd3bb0a914c22ab1ddac2c6300",
    "zh-CN seed, no limits chart":
      "60c908a16f220bda7878797d8eae72b63f82886ba14391888de11007450b9b6d",
    "zh-CN seed, target Cpk 1 diagram":
      "c7b0a0317ac078fcf5cf260a708b84959454da0dbbc0ba4b30997bac000b6353",
    "zh-CN seed, target Cpk 1 chart":
      "e3fc51b9688270f800316c8bf8402fb89154def6083d50926eddc7f483bff410",
    "zh-CN a housing, ten 0.5 mm laminations and a cover diagram":
      "6969b7c652e068dcad26f98c3b33567a5ffddcbf4c804ef8f47a6339f74e343a",
    "zh-CN a housing, ten 0.5 mm laminations and a cover chart": "none",
    "zh-CN forty 1 mm plates, unnamed diagram":
      "eee4f50e00ddb18d7d23ffa5a05becfb34cbb9efbfda22be46294712d583643b",
    "zh-CN forty 1 mm plates, unnamed chart": "none",
    "zh-CN a fit between two rows of shims diagram":
      "a8d506137971f911b70ba7d3d62cd56ead88fc3ca351598de8c817f8527de03d",
    "zh-CN a fit between two rows of shims chart": "none",
    "zh-CN both directions, crowded at the drawing's right edge diagram":
      "d5cf8c5625d32d31cf94eb5644748eecc77df44fa0a3b0380674417c709c8e86",
    "zh-CN both directions, crowded at the drawing's right edge chart": "none",
    "zh-CN a part code of 90 characters among short plates diagram":
      "404813ed4efc15fc4851c4928c1e513a87cc7ade2a83672100197ddd208d815b",
    "zh-CN a part code of 90 characters among short plates chart": "none",
    "zh-CN a block and a fit of 90-character codes before a row of shims diagram":
      "2636e6e1ec4efe2241f1d78339719499b353bfae0da056ce4118f6ab590b9c9f",
    "zh-CN a block and a fit of 90-character codes before a row of shims chart": "none",
  },
  pictureMarks: {
    "picture 600 seed rows": "7601e008263b13d4de6ead4e627f4db674e0aa394a9b7c0309fbd6d7bf97fa3a",
    "picture chain-gasket": "aa1606bd8e4b42774661813d32bb6b8dd0f481e4aab7a65d1b790e74f4e5ef2d",
    "picture chain-fit-center-hole":
      "a2386f5b505443fadb7e9f63ad5372c311dfc0e199fee4242db5927cf4773a3d",
    "picture chain-fit-center-shaft":
      "a2386f5b505443fadb7e9f63ad5372c311dfc0e199fee4242db5927cf4773a3d",
    "picture chain-fit-left-hole":
      "9f568e20cb2aabba421d1910a3d19f806fb8c335fab85d4eb5c5e5d5da983716",
    "picture chain-fit-left-shaft":
      "c00072f3fabb68f61b988ce67fa5bb17c2105bf58a4db436e040efe918805709",
    "picture chain-fit-right-hole":
      "2cf913f21e8e47b407fb85cbe97855d7eaec1f76cc0965aa31cd61672c7a6210",
    "picture chain-fit-right-shaft":
      "5812d40cde509f5c2821b66b7b237de3f9368e60bf68c21913f0f97244819a0a",
    "picture chain-nok": "c8d7ee2a428fd619a44bc615e24ae9bdb56ac540a5766774739baaae949131e1",
  },
} as const;
