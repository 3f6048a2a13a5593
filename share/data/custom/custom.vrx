northwind=http://northwind.example.net/ffa.htm|http://northwind.example.net/cgi-bin/links.cgi|title|url|email||section|Cat1||||||||||||POST||||||||||||||||||
orchardpage=http://www.orchardpage.example.org/links.htm|http://www.orchardpage.example.org/cgi-bin/links.cgi|title|url|email||section|Cat3||||||||||||POST||||||||||||||||||
