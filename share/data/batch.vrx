[count]
count=0

[batchlist]

[batchsites]
